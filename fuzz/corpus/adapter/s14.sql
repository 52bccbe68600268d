select 1 id , 'Reutilizar' descricao from dual
union all
select 0 id , 'Imprimir' descricao from dual
union all
select 2 id , 'Não Imprimir' descricao from dual  where :forma_pesagem <> 'B'
     