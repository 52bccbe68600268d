 select null ID_MODELO_PALLET, '' DESCRICAO, '' TIPO_PALLET, 0 ordem from dual
 union
 select M.ID_MODELO_PALLET,
        M.DESCRICAO,
        DECODE(M.TIPO,'P','Produto','M','Misto') TIPO_PALLET,
        1 ordem
   FROM KORVA_PCP.MODELO_PALLET M
  WHERE M.ATIVO = 1
  ORDER BY 4