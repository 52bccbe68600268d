select m.id_mix_corte_derivado,
       m.id_mix_corte,
       m.sequencial_produto,
       nvl(m.reutiliza_etiqueta,0) reutiliza_etiqueta,
       p.codigo_produto,
       p.descricao descricao_produto,
       m.percentual_peso_entrada,
       nvl(m.paletizar,0) paletizar,
       m.id_modelo_pallet,
       mp.descricao descricao_modelo_pallet
  from korva_pcp.mix_corte_derivado m,
       korva_ven.produto p,
       korva_pcp.modelo_pallet mp
 where mp.id_modelo_pallet(+) = m.id_modelo_pallet
   and p.sequencial_produto   = m.sequencial_produto
   and m.id_mix_corte         = :id_mix_corte
 order by p.codigo_produto