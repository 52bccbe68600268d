delete korva_pcp.mix_corte_origem
 where id_mix_corte_origem = :old_id_mix_corte_origem