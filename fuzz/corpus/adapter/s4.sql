delete from korva_pcp.mix_corte
where
  id_mix_corte = :OLD_id_mix_corte