#include "aide_fenetre.h"

#include "fichiers.h"

#include <QSignalSpy>

FenetreDeTest::FenetreDeTest() : FenetreDeTest([](const QString&) { return QByteArray(); }) {}

FenetreDeTest::FenetreDeTest(const std::function<QByteArray(const QString&)>& reglages)
    : m_dossierInitial(QDir::currentPath()) {
    onde::Dialogues::ModeTest(true);
    const QString ini = m_dossier.filePath(QStringLiteral("convertisseur.ini"));
    const QByteArray octets = reglages(m_dossier.path());
    if (!octets.isEmpty() && !onde::essai::EcrireOctets(ini, octets))
        qFatal("réglages impossibles à écrire : %s", qPrintable(ini));
    m_fenetre = std::make_unique<TConvertisseur>(ini);
    m_fenetre->Demarrer();
    m_fenetre->show();
}

FenetreDeTest::~FenetreDeTest() {
    m_fenetre.reset();
    QDir::setCurrent(m_dossierInitial);
    onde::Dialogues::ModeTest(false);
}

QString FenetreDeTest::chemin(const QString& nom) const {
    return QDir::toNativeSeparators(m_dossier.filePath(nom));
}

QString FenetreDeTest::copie(const QString& fixture, const QString& nom) const {
    const QString cible = chemin(nom.isEmpty() ? fixture : nom);
    QDir().mkpath(QFileInfo(cible).path());
    QFile::remove(cible);
    if (!QFile::copy(QStringLiteral(ONDE_TEST_DATA "/ui/") + fixture, cible))
        qFatal("fixture introuvable : %s", qPrintable(fixture));
    return cible;
}

void FenetreDeTest::choisirExtraction(const QString& chemin) {
    onde::Dialogues::ProchainChemin(chemin);
    QTest::mouseClick(controle<QPushButton>("BtnImport"), Qt::LeftButton);
}

void FenetreDeTest::definirCarnet(const QString& chemin) {
    onde::Dialogues::ProchainChemin(chemin);
    QTest::mouseClick(controle<QPushButton>("BtnExport"), Qt::LeftButton);
}

void FenetreDeTest::lancer() {
    QSignalSpy fin(m_fenetre.get(), &TConvertisseur::TraitementTermine);
    QTest::mouseClick(controle<QPushButton>("Btn_lancer"), Qt::LeftButton);
    if (!fin.wait(60000))
        qFatal("le traitement n'a pas fini");
}

QList<onde::Dialogues::Trace> FenetreDeTest::boites(onde::Dialogues::Genre genre) const {
    QList<onde::Dialogues::Trace> choisies;
    for (const auto& trace : onde::Dialogues::Journal())
        if (trace.genre == genre)
            choisies << trace;
    return choisies;
}
