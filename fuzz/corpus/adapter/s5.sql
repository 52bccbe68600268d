select m.id_mix_corte_origem,
       m.id_mix_corte,
       m.sequencial_produto,
       p.codigo_produto,
       p.descricao descricao_produto
  from korva_pcp.mix_corte_origem m,
       korva_ven.produto p
 where p.sequencial_produto = m.sequencial_produto
   and m.id_mix_corte = :id_mix_corte
 order by p.codigo_produto