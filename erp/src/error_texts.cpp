// What the user reads for each database error. A row with OBJETO names the
// table, column list or constraint the error line carries; a row without it is
// the text for every other object. %1 stands for the column or constraint.

#include "schema_parts.h"
#include "sqlite_util.h"

#include <array>

namespace korva::erp::detail {
namespace {

// One row for KORVA__ERRO_MENSAGEM. The pointers refer to string literals, which live as long as
// the program, so a row owns nothing and can be constexpr.
struct ErrorText {
    // The number after "ORA-" without its leading zeros, the form parseOracleMessage gives in
    // OracleErrorLine::code: ORA-00054 is 54 here and ORA-01400 is 1400.
    int code;
    // Must be spelled the way normalise() in oracle_message.cpp leaves a name: upper case, no
    // quotes and no blanks, so a list of two columns has a comma with nothing after it. A
    // constraint may stand without its owner, since the parser also offers the part after the dot:
    // KORVA_PCP.CK_MIX_CORTE_VALOR is offered as CK_MIX_CORTE_VALOR too.
    const char* object;  // normalised as the error line names it, or nullptr
    // Shown to the user as it stands, except that %1 is a placeholder; here it occurs only in the
    // general rows of 1400 and 2290, because the specific rows name the field in words.
    const char* text;
};

// The array's size is deduced from its rows, so a text is added by adding a row. A unique key has
// two rows with the same text, one under its column list and one under its constraint name,
// because the error line may name either; change both together. Every code with specific rows also
// has a general one, which covers a constraint nobody has written a text for.
constexpr std::array kTexts{
    ErrorText{1, nullptr, "Registro duplicado: já existe um registro com estes dados."},
    ErrorText{1, "KORVA_PCP.MIX_CORTE.ID_MIX_CORTE", "Já existe um mix de corte com este código."},
    ErrorText{1, "KORVA_PCP.PK_MIX_CORTE", "Já existe um mix de corte com este código."},
    ErrorText{1, "KORVA_PCP.MIX_CORTE_ORIGEM.ID_MIX_CORTE,KORVA_PCP.MIX_CORTE_ORIGEM.SEQUENCIAL_PRODUTO",
              "Este produto já está entre os Produtos Origem deste mix."},
    ErrorText{1, "KORVA_PCP.UK_MIX_CORTE_ORIGEM_PRODUTO", "Este produto já está entre os Produtos Origem deste mix."},
    ErrorText{1, "KORVA_PCP.MIX_CORTE_DERIVADO.ID_MIX_CORTE,KORVA_PCP.MIX_CORTE_DERIVADO.SEQUENCIAL_PRODUTO",
              "Este produto já está entre os Produtos Derivados deste mix."},
    ErrorText{1, "KORVA_PCP.UK_MIX_CORTE_DERIVADO_PRODUTO",
              "Este produto já está entre os Produtos Derivados deste mix."},
    ErrorText{1, "KORVA_VEN.PRODUTO.CODIGO_PRODUTO", "Já existe um produto com este código."},
    ErrorText{1, "KORVA_VEN.UK_PRODUTO_CODIGO", "Já existe um produto com este código."},
    ErrorText{1, "KORVA.TESTE_CADASTRO.DESCRICAO", "Já existe um cadastro com esta descrição."},
    ErrorText{1, "KORVA.UK_TESTE_CADASTRO_DESCRICAO", "Já existe um cadastro com esta descrição."},
    ErrorText{1400, nullptr, "O campo %1 é de preenchimento obrigatório."},
    ErrorText{1400, "KORVA_PCP.MIX_CORTE.DESCRICAO", "Informe a descrição do mix de corte."},
    ErrorText{1400, "KORVA.TESTE_CADASTRO.DESCRICAO", "Informe a descrição do cadastro."},
    ErrorText{2290, nullptr, "O valor informado não é permitido (regra %1)."},
    ErrorText{2290, "CK_MIX_CORTE_DERIVADO_PERCENTUAL", "O percentual do peso de entrada não pode ser negativo."},
    ErrorText{2290, "CK_MIX_CORTE_DERIVADO_REUTILIZA",
              "Opção de etiqueta inválida: use Reutilizar, Imprimir ou Não Imprimir."},
    ErrorText{2290, "CK_MIX_CORTE_DERIVADO_PALETIZAR", "Paletizar aceita apenas Sim ou Não."},
    ErrorText{2290, "CK_MIX_CORTE_ETIQUETAS_IRMAS", "Incluir etiqueta irmã aceita apenas Sim ou Não."},
    ErrorText{2290, "CK_MIX_CORTE_TESTE_ENTRADA", "O peso de entrada do teste de corte deve ser maior que zero."},
    ErrorText{2290, "CK_MIX_CORTE_TESTE_PERDA", "A perda do teste de corte não pode ser negativa."},
    ErrorText{2290, "CK_MIX_CORTE_TESTE_PESO", "O peso de um produto no teste de corte não pode ser negativo."},
    ErrorText{2290, "CK_MIX_CORTE_VALOR", "O valor por kg de um corte não pode ser negativo."},
    ErrorText{2290, "CK_MIX_CORTE_HISTORICO_ITEM",
              "Linha de histórico inválida: o item deve ser o mix (M), a origem (O) ou o derivado (D)."},
    ErrorText{2290, "CK_MIX_CORTE_HISTORICO_OPERACAO",
              "Linha de histórico inválida: a operação deve ser inclusão (I), alteração (A) ou exclusão (E)."},
    ErrorText{2290, "CK_TESTE_CADASTRO_VALOR", "O valor do cadastro não pode ser negativo."},
    ErrorText{2291, nullptr,
              "Registro relacionado não encontrado: o código informado não existe no cadastro de origem."},
    ErrorText{2292, nullptr, "Este registro não pode ser excluído: há outros registros que dependem dele."},
    ErrorText{2289, nullptr, "Sequência não encontrada no banco de dados. Contate o suporte do sistema."},
    ErrorText{3114, nullptr, "Sem conexão com o banco de dados. Feche o programa e entre novamente."},
    ErrorText{3113, nullptr,
              "A comunicação com o banco de dados foi interrompida. Feche o programa e entre novamente; "
              "se o erro continuar, contate o suporte do sistema."},
    ErrorText{54, nullptr,
              "O registro está sendo gravado por outra estação neste momento. Aguarde alguns segundos e "
              "tente novamente."},
    ErrorText{16000, nullptr,
              "O banco de dados está somente para leitura: nada pode ser gravado. Verifique a permissão de "
              "gravação do arquivo do banco de dados ou contate o suporte do sistema."},
    ErrorText{1653, nullptr,
              "Não há espaço em disco para gravar no banco de dados. Libere espaço no servidor e tente "
              "novamente."},
    ErrorText{942, nullptr, "Tabela ou visão não encontrada no banco de dados. Contate o suporte do sistema."},
    ErrorText{904, nullptr, "Campo inválido no comando enviado ao banco de dados. Contate o suporte do sistema."},
    ErrorText{1722, nullptr, "Número inválido."},
    ErrorText{1476, nullptr, "Divisão por zero."},
    ErrorText{
        1114, nullptr,
        "Não foi possível gravar no banco de dados (falha de disco). Nada foi gravado; verifique o disco e tente novamente."},
    ErrorText{1115, nullptr, "Não foi possível ler o banco de dados (falha de disco). Contate o suporte do sistema."},
    ErrorText{1979, nullptr,
              "Não foi possível ativar a permissão de acesso do sistema: senha inválida. "
              "Verifique a configuração da instalação."},
    ErrorText{1924, nullptr,
              "A permissão de acesso do sistema não está disponível para este usuário. "
              "Verifique a configuração da instalação."},
};

}  // namespace

// The table must exist already. Rows are inserted without removing earlier ones, and no
// transaction is opened here, so whether a failure halfway undoes the rows before it depends on
// the caller's transaction.
void loadErrorTexts(sqlite3* db) {
    // Prepared once and run again for each row with new values.
    Statement insert(db, "INSERT INTO KORVA__ERRO_MENSAGEM (CODIGO_ERRO, OBJETO, MENSAGEM) VALUES (?1, ?2, ?3)");
    for (const auto& row : kTexts) {
        insert.bind(1, row.code);
        // Every row must set parameter 2, because SQLite keeps bound values when a statement is
        // reset: a skipped bind would give a general text the object of the row before it. The
        // general text is stored as NULL, which a query finds with IS NULL and not with an equals
        // sign.
        if (row.object)
            insert.bind(2, row.object);
        else
            insert.bindNull(2);
        insert.bind(3, row.text).run();
    }
}

}  // namespace korva::erp::detail
