insert into korva_pcp.mix_corte_derivado
  (id_mix_corte_derivado,
   id_mix_corte,
   sequencial_produto,
   reutiliza_etiqueta,
   percentual_peso_entrada,
   paletizar,
   id_modelo_pallet)
values
  (:id_mix_corte_derivado,
   :id_mix_corte,
   :sequencial_produto,
   :reutiliza_etiqueta,
   :percentual_peso_entrada,
   :paletizar,
   :id_modelo_pallet )