// The mixes' spreadsheet file as a spreadsheet program may save it: the CSV
// reader and the dry run's checks. Checks besides "no crash, no hang":
// records start on growing lines; what was read, written again and read
// back gives the same fields; a file that passes the checks holds only
// mixes that keep the rules (a description within the column, known codes,
// V and T totalling 100,00, each derived product once, at most one
// "Reutilizar").
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "korva/cutmix/duplica_mix.h"
#include "korva/cutmix/planilha_csv.h"
#include "korva/cutmix/planilha_regras.h"
#include "korva/cutmix/regras.h"

using namespace korva::cutmix;

namespace {

Cadastro cadastro() {
    Cadastro c;
    // Short codes exist; those starting with a digit are CCO.
    c.produto = [](const std::string& codigo) -> std::optional<ProdutoCadastrado> {
        if (codigo.empty() || codigo.size() > 3) return std::nullopt;
        std::int64_t chave = 0;
        for (const char ch : codigo) chave = chave * 256 + static_cast<unsigned char>(ch);
        return ProdutoCadastrado{chave, codigo[0] >= '0' && codigo[0] <= '9' ? "CCO" : "MP"};
    };
    c.modeloAtivo = [](std::int64_t id) { return id % 2 == 1; };
    c.mixExiste = [](std::int64_t id) { return id < 100; };
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LeituraCsv lida = leCsv(text);
    std::size_t linha = 0;
    std::vector<std::vector<std::string>> campos;
    for (const RegistroCsv& r : lida.registros) {
        if (r.linha <= linha || r.campos.empty()) std::abort();
        linha = r.linha;
        campos.push_back(r.campos);
    }
    const LeituraCsv relida = leCsv(escreveCsv(campos));
    if (!relida.erros.empty() || relida.registros.size() != campos.size()) std::abort();
    for (std::size_t i = 0; i < campos.size(); ++i)
        if (relida.registros[i].campos != campos[i]) std::abort();

    const Planilha p = verificaPlanilha(text, cadastro());
    if (!p.problemas.empty()) {
        if (!p.mixes.empty()) std::abort();
        for (const Problema& q : p.problemas)
            if (textoProblema(q, 1).empty() || correcaoProblema(q, 3).empty()) std::abort();
        return 0;
    }
    for (const MixPlanilha& m : p.mixes) {
        if (m.descricao.empty() || m.descricao.size() > kTamanhoDescricaoMix) std::abort();
        if (m.formaPesagem.size() != 1 || std::string_view("BVT").find(m.formaPesagem[0]) == std::string_view::npos)
            std::abort();
        if (m.leituraEntrada.size() != 1 ||
            std::string_view("UMGA").find(m.leituraEntrada[0]) == std::string_view::npos)
            std::abort();
        Mix regras;
        regras.indiceFormaPesagem = m.formaPesagem == "B" ? 0 : 1;
        std::vector<std::int64_t> vistos;
        for (const DerivadoPlanilha& d : m.derivados) {
            if (std::find(vistos.begin(), vistos.end(), d.sequencial) != vistos.end()) std::abort();
            vistos.push_back(d.sequencial);
            regras.derivados.push_back({d.percentual, d.paletizar, !d.modeloPallet.isNull(), d.etiqueta});
            if (regraM3(regras.derivados.back())) std::abort();
        }
        if (regraM1(regras) || regraM4(regras)) std::abort();
    }
    return 0;
}
