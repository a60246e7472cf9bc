#pragma once

#include "dialogues.h"
#include "tconvertisseur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

// A started window in a temporary folder of its own, settings kept there too, every
// dialog answered through the seam.
class FenetreDeTest {
public:
    FenetreDeTest();
    // With a settings file written first: `reglages` gives its bytes from the temporary
    // folder's path.
    explicit FenetreDeTest(const std::function<QByteArray(const QString&)>& reglages);
    ~FenetreDeTest();

    TConvertisseur& fenetre() { return *m_fenetre; }

    // A control by its objectName; a missing one stops the test program.
    template <typename T = QWidget> T* controle(const char* nom) const {
        T* trouve = m_fenetre->findChild<T*>(QString::fromUtf8(nom));
        if (!trouve)
            qFatal("contrôle introuvable : %s", nom);
        return trouve;
    }

    // Copies a fixture of tests/data/ui into the temporary folder, under `nom` when
    // given, and returns its native path.
    QString copie(const QString& fixture, const QString& nom = {}) const;
    QString chemin(const QString& nom) const;
    const QTemporaryDir& dossier() const { return m_dossier; }

    // Chooses an extraction through BtnImport with the given dialog answer.
    void choisirExtraction(const QString& chemin);
    // Confirms a name in the book dialog (or a folder in per-class mode).
    void definirCarnet(const QString& chemin);
    // Presses the run button and waits for the run, on its own thread, to end.
    void lancer();

    // What the seam showed, and of what kind.
    QList<onde::Dialogues::Trace> boites(onde::Dialogues::Genre genre) const;
    void oublierBoites() const { onde::Dialogues::ViderJournal(); }

private:
    QTemporaryDir m_dossier;
    QString m_dossierInitial;
    std::unique_ptr<TConvertisseur> m_fenetre;
};
