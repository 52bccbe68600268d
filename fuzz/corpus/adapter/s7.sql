insert into korva_pcp.mix_corte_origem
  (id_mix_corte_origem,
   id_mix_corte,
   sequencial_produto)
values
  (:id_mix_corte_origem,
   :id_mix_corte,
   :sequencial_produto)