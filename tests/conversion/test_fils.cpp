// The run's work among threads: lots handed over in order whatever thread finishes first,
// a quiet stop and a failure that stop the rest, and the background thread's pieces.

#include "conversion/fils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace onde {
namespace {

// Lots that take uneven times, so that later lots are often ready before earlier ones.
void Attendre(size_t k) {
    std::this_thread::sleep_for(std::chrono::microseconds((k * 7919) % 13 * 50));
}

struct CasOrdre {
    size_t lots;
    int fils;
    size_t enVol;
};

class EnOrdreTable : public ::testing::TestWithParam<CasOrdre> {};

TEST_P(EnOrdreTable, LivresDansLOrdreChacunUneFois) {
    const CasOrdre c = GetParam();
    std::vector<int> calcules(c.lots, 0);
    std::vector<size_t> livres;
    std::atomic<size_t> enCours{0};
    std::atomic<size_t> auPlus{0};
    auto calculer = [&](size_t k, size_t fil) {
        ASSERT_LT(fil, size_t(c.fils));
        const size_t n = ++enCours;
        size_t vu = auPlus.load();
        while (n > vu && !auPlus.compare_exchange_weak(vu, n)) {
        }
        Attendre(k);
        ++calcules[k];
        --enCours;
    };
    auto livrer = [&](size_t k) {
        // handed over by one thread at a time, and only once worked out
        EXPECT_EQ(calcules[k], 1) << "lot " << k;
        livres.push_back(k);
        return true;
    };
    EnOrdre(c.lots, c.fils, c.enVol, calculer, livrer);
    std::vector<size_t> attendu(c.lots);
    for (size_t k = 0; k < c.lots; ++k)
        attendu[k] = k;
    EXPECT_EQ(livres, attendu);
    // never more lots in hand than places
    EXPECT_LE(auPlus.load(), std::max<size_t>(1, std::min<size_t>(c.enVol, size_t(c.fils))));
}

INSTANTIATE_TEST_SUITE_P(Table, EnOrdreTable,
                         ::testing::Values(CasOrdre{0, 4, 8}, CasOrdre{1, 4, 8},
                                           CasOrdre{100, 1, 4}, CasOrdre{100, 4, 8},
                                           CasOrdre{100, 4, 2}, CasOrdre{257, 3, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.lots) + "lots_" +
                                    std::to_string(info.param.fils) + "fils_" +
                                    std::to_string(info.param.enVol) + "places";
                         });

TEST(EnOrdre, ArretTranquilleSansLotsSuivants) {
    std::vector<size_t> livres;
    auto calculer = [](size_t k, size_t) { Attendre(k); };
    auto livrer = [&](size_t k) {
        livres.push_back(k);
        return k < 10;
    };
    EXPECT_NO_THROW(EnOrdre(200, 4, 8, calculer, livrer));
    ASSERT_EQ(livres.size(), 11u);
    EXPECT_EQ(livres.back(), 10u);
}

TEST(EnOrdre, PremierEchecGardeEtRienApres) {
    std::vector<size_t> livres;
    auto calculer = [](size_t k, size_t) { Attendre(k); };
    auto livrer = [&](size_t k) -> bool {
        if (k == 7)
            throw std::runtime_error("lot 7");
        livres.push_back(k);
        return true;
    };
    try {
        EnOrdre(200, 4, 8, calculer, livrer);
        FAIL() << "l'échec du lot 7 est perdu";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "lot 7");
    }
    EXPECT_EQ(livres, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}));
}

// --- The background thread ---------------------------------------------------------

TEST(FilDeFond, PiecesFaitesDansLOrdreDonne) {
    std::vector<int> faites; // read only once the thread is done
    {
        FilDeFond<int> fil([&](int& piece) { faites.push_back(piece); }, 4, 16);
        for (int i = 0; i < 1000; ++i)
            fil.confier(int(i));
        fil.finir();
        EXPECT_EQ(faites.size(), 1000u);
        // given after finir(), done by the destructor
        for (int i = 1000; i < 1003; ++i)
            fil.confier(int(i));
    }
    ASSERT_EQ(faites.size(), 1003u);
    for (int i = 0; i < 1003; ++i)
        ASSERT_EQ(faites[size_t(i)], i);
}

TEST(FilDeFond, PremierEchecRenduParFinirEtParLaPieceSuivante) {
    std::vector<int> faites;
    FilDeFond<int> fil(
        [&](int& piece) {
            if (piece == 5 || piece == 8)
                throw std::runtime_error("pièce " + std::to_string(piece));
            faites.push_back(piece);
        },
        1, 2);
    bool refuse = false;
    for (int i = 0; i < 50 && !refuse; ++i) {
        try {
            fil.confier(int(i));
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "pièce 5");
            refuse = true;
        }
    }
    try {
        fil.finir();
        FAIL() << "finir() perd l'échec";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "pièce 5");
    }
    // nothing after the failed piece
    EXPECT_EQ(faites, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(FilDeFond, DetruitSansRienAvoirRecu) {
    for (int i = 0; i < 100; ++i)
        FilDeFond<int> fil([](int&) {}, 32, 64);
}

} // namespace
} // namespace onde
