update korva_pcp.mix_corte_derivado
   set id_mix_corte_derivado = :id_mix_corte_derivado,
       id_mix_corte          = :id_mix_corte,
       sequencial_produto    = :sequencial_produto,
       reutiliza_etiqueta    = :reutiliza_etiqueta,
       percentual_peso_entrada = :percentual_peso_entrada,
       paletizar             = :paletizar,
       id_modelo_pallet      = :id_modelo_pallet
 where id_mix_corte_derivado = :old_id_mix_corte_derivado