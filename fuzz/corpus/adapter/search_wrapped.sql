SELECT * FROM (
SELECT P.SEQUENCIAL_PRODUTO "Sequencial", P.CODIGO_PRODUTO "Código" FROM KORVA_VEN.PRODUTO P
)
/* Clausula WHERE */
WHERE UPPER("Código") LIKE UPPER('1%') AND "Sequencial" < 'it''s -- x'
/* Clausula ORDER BY */
ORDER BY 2 DESC