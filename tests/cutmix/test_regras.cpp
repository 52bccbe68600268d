#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "korva/cutmix/regras.h"
#include "case_name.h"

namespace korva::cutmix::test {
namespace {

struct SomaCase {
    std::vector<double> percentuais;
    bool fechaCem;
};

class Soma : public ::testing::TestWithParam<SomaCase> {};

// Totals of two-decimal values that add up to 100,00 must read as 100 even
// where the same doubles added up miss it.
TEST_P(Soma, EmCentesimos) {
    std::int64_t total = 0;
    for (double p : GetParam().percentuais)
        total += centesimos(korva::Variant(p));
    EXPECT_EQ(total == kCemPorCento, GetParam().fechaCem) << total;
}

INSTANTIATE_TEST_SUITE_P(Casos, Soma,
                         ::testing::Values(SomaCase{{33.33, 33.33, 33.34}, true},
                                           SomaCase{{0.76, 31.23, 17.75, 34.58, 2.38, 13.30}, true},
                                           SomaCase{{0.1, 0.2, 99.7}, true}, SomaCase{{50, 49.99}, false},
                                           SomaCase{{}, false}, SomaCase{{100.004}, true},
                                           SomaCase{{100.006}, false}),
    [](const ::testing::TestParamInfo<SomaCase>& info) {
        std::string name = info.param.fechaCem ? "Fecha" : "NaoFecha";
        for (double p : info.param.percentuais)
            name += "_" + std::to_string(static_cast<long long>(p * 1000 + 0.5));
        return name;
    });

TEST(Centesimos, NuloContaZero) { EXPECT_EQ(centesimos(korva::Variant()), 0); }

TEST(FormaPesagem, CodigoPorItem) {
    EXPECT_EQ(codigoFormaPesagem(0), "B");
    EXPECT_EQ(codigoFormaPesagem(1), "V");
    EXPECT_EQ(codigoFormaPesagem(2), "T");
    EXPECT_EQ(codigoFormaPesagem(-1), "");
    EXPECT_EQ(codigoFormaPesagem(3), "");
}

}  // namespace
}  // namespace korva::cutmix::test
