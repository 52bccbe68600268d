#pragma once
// Writing one mix's rows with the list's and the editor's statements while
// collecting the history lines of what is written, then recording them
// under the mix's key, in the caller's transaction. Private to the screens'
// library: the spreadsheet import and the product replacement share it.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "korva/cutmix/historico.h"
#include "korva/dataset/query.h"
#include "korva/session/helpers.h"

namespace korva::cutmix::detail {

using Valores = std::vector<std::pair<const char*, korva::Variant>>;

inline std::int64_t proximaChave(const char* sequencia) {
    return static_cast<std::int64_t>(std::llround(korva::session::ProximoSequencial(sequencia)));
}

class EscritaMix {
public:
    void executa(const std::vector<std::string>& sql, const Valores& valores) {
        korva::dataset::Query q("Data_Base");
        q.setSql(sql);
        for (const auto& [nome, valor] : valores) q.paramByName(nome).value = valor;
        q.execSQL();
    }

    // LIDOS as read (empty for a row added), ATUAIS as written (empty for a
    // row removed), field by field in the same order.
    void anota(ItemHistorico item, korva::dataset::UpdateKind kind, const Valores& lidos, const Valores& atuais) {
        const Valores& nomes = atuais.empty() ? lidos : atuais;
        std::vector<std::string> campos;
        std::vector<korva::Variant> l, a;
        for (std::size_t i = 0; i < nomes.size(); ++i) {
            campos.emplace_back(nomes[i].first);
            if (i < lidos.size()) l.push_back(lidos[i].second);
            if (i < atuais.size()) a.push_back(atuais[i].second);
        }
        for (auto& linha : alteracoesDoRegistro(item, kind, campos, l, a)) historico_.push_back(std::move(linha));
    }

    void insere(const std::vector<std::string>& sql, ItemHistorico item, const Valores& v) {
        executa(sql, v);
        anota(item, korva::dataset::UpdateKind::Insert, {}, v);
    }

    // Writes the statement with the new values and OLD_<key> = the key read.
    void altera(const std::vector<std::string>& sql, ItemHistorico item, const Valores& lidos, const Valores& atuais,
                const char* chaveOld) {
        Valores v = atuais;
        v.emplace_back(chaveOld, lidos.front().second);
        executa(sql, v);
        anota(item, korva::dataset::UpdateKind::Modify, lidos, atuais);
    }

    // A line of its own (a restore says so), written with the others.
    void acrescenta(Alteracao linha) { historico_.push_back(std::move(linha)); }

    bool alterou() const { return !historico_.empty(); }

    // The lines under mix ID_MIX (named DESCRICAO now); only when the plant
    // keeps history (asked before the transaction).
    void registra(bool manter, std::int64_t idMix, const std::string& descricao) {
        if (manter) registraHistorico(korva::dataset::Query("Data_Base").database(), idMix, descricao, historico_);
    }

private:
    std::vector<Alteracao> historico_;
};

}  // namespace korva::cutmix::detail
