update korva_pcp.mix_corte_origem
   set id_mix_corte_origem = :id_mix_corte_origem,
       id_mix_corte        = :id_mix_corte,
       sequencial_produto  = :sequencial_produto
 where id_mix_corte_origem = :old_id_mix_corte_origem