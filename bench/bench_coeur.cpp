// The hot inner functions of a run, one at a time: row splitting, contact mapping,
// entry writing, encoding and cutting a loaded file into lines.
#include "books/ldif.h"
#include "books/options.h"
#include "books/vcard.h"
#include "extraction/contact.h"
#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "platform/encodage.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

using namespace onde;

// One invented data line of each kind, as the benchmark generator writes them.
const std::array<QString, 3> Lignes3 = {
    QStringLiteral(
        "MME;ROCÈRE;BOINEVIEUX;Auane-Riine;71 RUE DES CHÊNES;34667;GOUARD-SUR-SELIN;FRANCE;"
        "auane-riine.boinevieux87@courriel.test;OUI;;0693599315;0466439518;"
        "Cadre de la fonction publique;;BOINEVIEUX;Noric;13/09/2019;CM1-B;;BOINEVIEUX;Luthe;"
        "02/02/2016;CM2-A;;;;;;"),
    QStringLiteral(
        "BOISOUET;Rothene;CP-CE1;CYCLE II;CP-CE1-D;CP-CE1-D;22/05/2014;;;;21/07/2018;GUEIER;61;"
        "FRANCE;F;133 IMPASSE DES ACACIAS;25076;SAINT-ROCARD;FRANCE;;;;;Admis définitif;"
        "BOISOUET;Thene;38 PLACE DU STADE;83329 VILDOUÈRE;0622229295;"
        "thene.boisouet23@courriel.test;DRIET;Miluël;137 CHEMIN DU MOULIN;83998 PICAND;"
        "0741953721;;;;;;;;;;;;"),
    QStringLiteral(
        "LETRABOT;Féréis;CM2;CYCLE III;13/04/2017;;Lijuèle;;10/12/2017;GARCARIER-SUR-LETENT;50;"
        "FRANCE;F;50 AVENUE DU PRÉ VERT;39831;DRINEVEAU;FRANCE;;;;;Admis définitif;"
        "\"VANSELÈRE Fénao 0363212312 fenao.vanselere50@poste.invalid\""),
};
const QString Separateur = QStringLiteral(";");

// Takes every record and keeps only a count, so that the mapping alone is measured.
class PuitsNul : public PuitsContacts {
public:
    void EnregistrerContact(const ContactEmprunte& contact) override {
        benchmark::DoNotOptimize(contact.mél.size());
        ++nombre;
    }
    std::int64_t nombre = 0;
};

TParent ContactType() {
    Rangee r = DecouperLigne(Lignes3[0], Separateur);
    struct Garde : PuitsContacts {
        TParent c;
        void EnregistrerContact(const ContactEmprunte& contact) override { c = contact.copie(); }
    } garde;
    TraiterLigne(TypeExtraction::ExtractionResponsables, r, garde);
    return garde.c;
}

// A few megabytes of extraction text, the three kinds mixed, CR LF.
QString TexteExtraction(int lignes) {
    QString t;
    t.reserve(lignes * 260);
    for (int i = 0; i < lignes; ++i) {
        t += Lignes3[size_t(i % 3)];
        t += u"\r\n";
    }
    return t;
}

void BM_DecouperLigne(benchmark::State& state) {
    const QString& ligne = Lignes3[size_t(state.range(0))];
    for (auto _ : state) {
        Rangee r = DecouperLigne(ligne, Separateur);
        benchmark::DoNotOptimize(r.size());
    }
    state.SetBytesProcessed(state.iterations() * ligne.size());
    state.SetLabel(state.range(0) == 0   ? "responsables"
                   : state.range(0) == 1 ? "repartis"
                                         : "non repartis");
}
BENCHMARK(BM_DecouperLigne)->DenseRange(0, 2);

void BM_TraiterLigne(benchmark::State& state) {
    const auto type = TypeExtraction(state.range(0));
    const Rangee r = DecouperLigne(Lignes3[size_t(type)], Separateur);
    PuitsNul puits;
    for (auto _ : state)
        TraiterLigne(type, r, puits);
    state.counters["contacts/s"] =
        benchmark::Counter(double(puits.nombre), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == 0   ? "responsables"
                   : state.range(0) == 1 ? "repartis"
                                         : "non repartis");
}
BENCHMARK(BM_TraiterLigne)->DenseRange(0, 2);

// Entries gathered in memory, emptied now and then: the encoding is measured, not the disk.
void BM_EcrireFicheLDIF(benchmark::State& state) {
    const TParent contact = ContactType();
    OptionsFiche options;
    options.taille = state.range(0) == 0 ? TailleCarnet::Complet : TailleCarnet::Minimal;
    const bool horlogeFixe = state.range(1) != 0;
    const QDateTime fixe(QDate(2026, 12, 14), QTime(8, 0));
    const Horloge horloge = horlogeFixe ? Horloge([&] { return fixe; }) : Horloge(HeureLocale);
    EcrivainLignes carnet(Encodage::Utf8);
    for (auto _ : state) {
        EcrireFicheLDIF(carnet, contact, options, horloge);
        if (carnet.octets().size() > 256 * 1024)
            carnet.prendre();
    }
    state.SetLabel(std::string(options.complet() ? "complet" : "minimal") +
                   (horlogeFixe ? ", horloge fixe" : ", heure locale"));
}
BENCHMARK(BM_EcrireFicheLDIF)->ArgsProduct({{0, 1}, {0, 1}});

void BM_EcrireFicheVCF(benchmark::State& state) {
    const TParent contact = ContactType();
    OptionsFiche options;
    options.taille = state.range(0) == 0 ? TailleCarnet::Complet : TailleCarnet::Minimal;
    EcrivainLignes carnet(Encodage::Utf8);
    for (auto _ : state) {
        EcrireFicheVCF(carnet, contact, options);
        if (carnet.octets().size() > 256 * 1024)
            carnet.prendre();
    }
    state.SetLabel(options.complet() ? "complet" : "minimal");
}
BENCHMARK(BM_EcrireFicheVCF)->DenseRange(0, 1);

void BM_EncoderAnsi(benchmark::State& state) {
    const QString texte = TexteExtraction(4000);
    QByteArray sortie;
    for (auto _ : state) {
        sortie.clear();
        EncoderAnsi(texte, sortie);
        benchmark::DoNotOptimize(sortie.data());
    }
    state.SetBytesProcessed(state.iterations() * texte.size());
}
BENCHMARK(BM_EncoderAnsi);

void BM_EncoderUtf8(benchmark::State& state) {
    const QString texte = TexteExtraction(4000);
    QByteArray sortie;
    for (auto _ : state) {
        sortie.clear();
        EncoderUtf8(texte, sortie);
        benchmark::DoNotOptimize(sortie.data());
    }
    state.SetBytesProcessed(state.iterations() * texte.size());
}
BENCHMARK(BM_EncoderUtf8);

void BM_DecoderAnsi(benchmark::State& state) {
    const QByteArray octets = EncoderAnsi(TexteExtraction(4000));
    for (auto _ : state) {
        QString t = DecoderAnsi(octets);
        benchmark::DoNotOptimize(t.data());
    }
    state.SetBytesProcessed(state.iterations() * octets.size());
}
BENCHMARK(BM_DecoderAnsi);

void BM_LignesDepuisOctets(benchmark::State& state) {
    const QByteArray octets = EncoderAnsi(TexteExtraction(4000));
    for (auto _ : state) {
        Lignes l = Lignes::DepuisOctets(octets);
        benchmark::DoNotOptimize(l.size());
    }
    state.SetBytesProcessed(state.iterations() * octets.size());
}
BENCHMARK(BM_LignesDepuisOctets);

} // namespace

BENCHMARK_MAIN();
