// The window as the online book's client, for the tests that keep real servers in step:
// it takes the command line's words, does what a user does with them in the real window
// (the extraction chosen through its dialog, the options ticked, « Carnet en ligne… », the
// account typed, « Se connecter », the preview read, « Envoyer »), every box answered
// through the seam, and prints what the window shows as the command line would print it.
//
//   fenetre_enligne [--complet] [--garder-sans-mel] [--nom-enfant] [--regrouper]
//                   [--envoyer=URL] [--utilisateur=NOM] [--simuler] [--forcer]
//                   [--carnet=NOM] [--creer=NOM] [--memoriser|--sans-memoriser]
//                   [--arreter-apres=N] [--fermer-apres=N] [--reglages=FICHIER]
//                   [--sans-saisie] [--quitter] [--capture=IMAGE.png] EXTRACTION
//
// The password is typed from ONDE_MOT_DE_PASSE when it is set; the window itself never
// reads the environment. --sans-saisie leaves the address and the user as the dialog
// shows them (from the settings); --quitter closes the dialog and quits through
// « Quitter », which writes the settings. Exit codes as the command line's: 0 all done, 1 a
// connection or a send failed (the counts first), 2 a usage error, 3 an extraction not recognised.
#include "carnet_en_ligne.h"
#include "dialogues.h"
#include "tconvertisseur.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

using onde::Dialogues;

namespace {

QTextStream sortie(stdout);
QTextStream erreurs(stderr);

constexpr int AttenteMaxMs = 170 * 1000;

template <typename T> T* Controle(QWidget* ou, const char* nom) {
    T* trouve = ou->findChild<T*>(QString::fromUtf8(nom));
    if (!trouve) {
        erreurs << "contrôle introuvable : " << nom << Qt::endl;
        std::exit(2);
    }
    return trouve;
}

// What the window told through its boxes since the last call, to the error stream.
int g_vues = 0;
bool BoitesDErreur() {
    bool erreur = false;
    const auto& journal = Dialogues::Journal();
    for (; g_vues < journal.size(); ++g_vues) {
        const Dialogues::Trace& t = journal[g_vues];
        // the messages only, not the file dialogs nor the typed texts
        if (t.genre == Dialogues::Genre::Saisie || t.genre == Dialogues::Genre::Ouvrir ||
            t.genre == Dialogues::Genre::Enregistrer || t.genre == Dialogues::Genre::Dossier)
            continue;
        erreurs << t.texte << Qt::endl;
        if (!t.details.isEmpty())
            erreurs << t.details << Qt::endl;
        erreur = erreur || t.genre == Dialogues::Genre::Erreur;
    }
    erreurs.flush();
    return erreur;
}

// Until neither the window nor its dialog works, a step that starts another included.
bool AttendreLaFin(TConvertisseur& fenetre, const QPointer<DialogueEnLigne>& dialogue) {
    const auto libre = [&] {
        return !fenetre.traitementEnCours() && (!dialogue || !dialogue->travailEnCours());
    };
    for (int fois = 0; fois < 2; ++fois) {
        if (!QTest::qWaitFor(libre, AttenteMaxMs))
            return false;
        QTest::qWait(20);
    }
    return libre();
}

void Cliquer(QAbstractButton* bouton) {
    QTest::mouseClick(bouton, Qt::LeftButton);
}

void Taper(QLineEdit* zone, const QString& texte) {
    zone->setFocus();
    zone->selectAll();
    QTest::keyClick(zone, Qt::Key_Delete);
    QTest::keyClicks(zone, texte);
}

// A number as the window writes it (French spaces between thousands), as digits.
QString Chiffres(QString texte) {
    texte.remove(QChar(0x202F));
    texte.remove(QChar(0x00A0));
    return texte;
}

// The preview's names, as the command line prints them: "+ ", "~ " or "- " and the name.
void EcrireNoms(const QString& noms) {
    QString signe;
    for (const QString& ligne : noms.split(u'\n')) {
        if (ligne.startsWith(QStringLiteral("À ajouter")))
            signe = QStringLiteral("+ ");
        else if (ligne.startsWith(QStringLiteral("À modifier")))
            signe = QStringLiteral("~ ");
        else if (ligne.startsWith(QStringLiteral("À retirer")))
            signe = QStringLiteral("- ");
        else if (ligne.startsWith(QStringLiteral("En conflit")))
            signe = QStringLiteral("! ");
        else if (ligne.startsWith(QStringLiteral("  ")) && !signe.isEmpty())
            sortie << signe << ligne.mid(2) << '\n';
        else if (!ligne.isEmpty())
            signe.clear();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QCommandLineParser analyseur;
    const QStringList interrupteurs{
        QStringLiteral("complet"),     QStringLiteral("garder-sans-mel"),
        QStringLiteral("nom-enfant"),  QStringLiteral("regrouper"),
        QStringLiteral("simuler"),     QStringLiteral("forcer"),
        QStringLiteral("memoriser"),   QStringLiteral("sans-memoriser"),
        QStringLiteral("sans-saisie"), QStringLiteral("quitter")};
    for (const QString& nom : interrupteurs)
        analyseur.addOption(QCommandLineOption(nom));
    for (const char* nom : {"envoyer", "utilisateur", "carnet", "creer", "arreter-apres",
                            "fermer-apres", "reglages", "capture"})
        analyseur.addOption(
            QCommandLineOption(QString::fromUtf8(nom), QString(), QStringLiteral("V")));
    analyseur.addPositionalArgument(QStringLiteral("EXTRACTION"), QString());
    if (!analyseur.parse(application.arguments()) || analyseur.positionalArguments().size() != 1 ||
        (!analyseur.isSet(QStringLiteral("envoyer")) &&
         !analyseur.isSet(QStringLiteral("sans-saisie")))) {
        erreurs << "usage : fenetre_enligne [OPTIONS] --envoyer=URL EXTRACTION "
                << analyseur.errorText() << Qt::endl;
        return 2;
    }
    const auto valeur = [&](const char* nom) { return analyseur.value(QString::fromUtf8(nom)); };
    const auto mis = [&](const char* nom) { return analyseur.isSet(QString::fromUtf8(nom)); };

    Dialogues::ModeTest(true);
    QTemporaryDir dossier;
    const QString reglages = mis("reglages")
                                 ? valeur("reglages")
                                 : dossier.filePath(QStringLiteral("convertisseur.ini"));
    TConvertisseur fenetre(reglages);
    fenetre.Demarrer();
    fenetre.show();
    if (!QTest::qWaitForWindowExposed(&fenetre))
        return 2;

    // the extraction through its dialog, the options as a user ticks them
    Dialogues::ProchainChemin(
        QFileInfo(analyseur.positionalArguments().first()).absoluteFilePath());
    Cliquer(Controle<QPushButton>(&fenetre, "BtnImport"));
    if (BoitesDErreur())
        return 3;
    if (mis("complet"))
        Cliquer(Controle<QRadioButton>(&fenetre, "Type_Carnet0"));
    for (const auto& [option, boite] :
         {std::pair{"garder-sans-mel", "contact_sans_mél"},
          std::pair{"nom-enfant", "chkPatronymeEnfant"}, std::pair{"regrouper", "chkRegrouper"}}) {
        auto* caseACocher = Controle<QCheckBox>(&fenetre, boite);
        if (mis(option) != caseACocher->isChecked())
            Cliquer(caseACocher);
    }

    auto* enLigne = Controle<QPushButton>(&fenetre, "BtnEnLigne");
    if (!enLigne->isEnabled()) {
        erreurs << "« Carnet en ligne… » est éteint." << Qt::endl;
        return 1;
    }
    Cliquer(enLigne);
    // once closed, the window lets it go
    QPointer<DialogueEnLigne> dialogue =
        fenetre.findChild<DialogueEnLigne*>(QStringLiteral("CarnetEnLigne"));
    if (!dialogue || !QTest::qWaitForWindowExposed(dialogue)) {
        erreurs << "le dialogue du carnet en ligne ne s'est pas ouvert" << Qt::endl;
        return 2;
    }
    if (!mis("sans-saisie")) {
        Taper(Controle<QLineEdit>(dialogue, "FAdresse"), valeur("envoyer"));
        Taper(Controle<QLineEdit>(dialogue, "FUtilisateur"), valeur("utilisateur"));
    }
    if (qEnvironmentVariableIsSet("ONDE_MOT_DE_PASSE"))
        Taper(Controle<QLineEdit>(dialogue, "FMotDePasse"),
              qEnvironmentVariable("ONDE_MOT_DE_PASSE"));
    auto* memoriser = Controle<QCheckBox>(dialogue, "ChkMemoriser");
    if ((mis("memoriser") && !memoriser->isChecked()) ||
        (mis("sans-memoriser") && memoriser->isChecked()))
        Cliquer(memoriser);

    const auto fini = [&](int code) {
        if (mis("capture")) {
            if (dialogue)
                dialogue->grab().save(valeur("capture"));
            fenetre.grab().save(
                valeur("capture").replace(QStringLiteral(".png"), QStringLiteral("-fenetre.png")));
        }
        if (mis("quitter")) {
            if (dialogue && dialogue->isVisible())
                Cliquer(Controle<QPushButton>(dialogue, "BtnFermer"));
            Cliquer(Controle<QPushButton>(&fenetre, "Btn_Quitter"));
            if (BoitesDErreur())
                return 1;
        }
        return code;
    };
    auto* etat = Controle<QLabel>(dialogue, "LblEtat");
    auto* carnets = Controle<QComboBox>(dialogue, "cbxCarnets");
    Cliquer(Controle<QPushButton>(dialogue, "BtnConnecter"));
    if (!AttendreLaFin(fenetre, dialogue))
        return fini(1);
    if (BoitesDErreur())
        return fini(1);

    if (carnets->count() == 0 && mis("creer")) {
        Dialogues::ProchaineSaisie(valeur("creer"));
        Cliquer(Controle<QPushButton>(dialogue, "BtnNouveauCarnet"));
        if (!AttendreLaFin(fenetre, dialogue) || BoitesDErreur())
            return fini(1);
    }
    if (mis("carnet")) {
        const int i = carnets->findText(valeur("carnet"));
        if (i < 0) {
            erreurs << "carnet introuvable : " << valeur("carnet") << Qt::endl;
            return fini(1);
        }
        // chosen from the list as a user does: its preview follows
        carnets->setFocus();
        carnets->setCurrentIndex(i);
        emit carnets->activated(i);
        if (!AttendreLaFin(fenetre, dialogue) || BoitesDErreur())
            return fini(1);
    }
    auto* apercu = Controle<QLabel>(dialogue, "LblApercu");
    if (apercu->text().isEmpty()) {
        // no book chosen: what the window says, and its books
        erreurs << etat->text() << Qt::endl;
        for (int i = 0; i < carnets->count(); ++i)
            erreurs << "  " << carnets->itemText(i) << " : "
                    << carnets->itemData(i, Qt::ToolTipRole).toString() << Qt::endl;
        return fini(1);
    }
    const QString noms = Controle<QPlainTextEdit>(dialogue, "TxtNoms")->toPlainText();
    const bool entiere = !noms.startsWith(QStringLiteral("L'extraction n'a pas pu être lue"));
    if (mis("simuler")) {
        sortie << "Aperçu du carnet en ligne : " << Chiffres(apercu->text()) << ".\n";
        EcrireNoms(noms);
        sortie.flush();
        if (!entiere)
            erreurs << noms.section(u'\n', 0, 1) << Qt::endl;
        return fini(entiere ? 0 : 1);
    }

    auto* envoyer = Controle<QPushButton>(dialogue, "BtnEnvoyer");
    if (!envoyer->isEnabled()) {
        // nothing to send: the book is up to date, but for the cards left as they are
        const QRegularExpression comptes(QStringLiteral("(\\d+) inchangés?, (\\d+) en conflit"));
        const auto trouve = comptes.match(Chiffres(apercu->text()));
        sortie << "Carnet en ligne : 0 ajouté, 0 modifié, 0 retiré, " << trouve.captured(1)
               << (trouve.captured(1).toInt() > 1 ? " inchangés, " : " inchangé, ")
               << trouve.captured(2) << " en conflit." << Qt::endl;
        if (!noms.isEmpty())
            sortie << noms << Qt::endl;
        erreurs << etat->text() << Qt::endl;
        return fini(entiere ? 0 : 1);
    }
    // the removal guard's question, answered as --forcer says
    Dialogues::ProchaineReponse(mis("forcer"));
    const int arretApres = mis("arreter-apres") ? valeur("arreter-apres").toInt() : -1;
    const int fermerApres = mis("fermer-apres") ? valeur("fermer-apres").toInt() : -1;
    auto* progression = Controle<QProgressBar>(dialogue, "Progression");
    Cliquer(envoyer);
    if (arretApres >= 0 || fermerApres >= 0) {
        const int seuil = std::max(arretApres, fermerApres);
        (void)QTest::qWaitFor(
            [&] { return progression->value() >= seuil || !dialogue->travailEnCours(); },
            AttenteMaxMs);
        if (arretApres >= 0)
            QTest::keyClick(dialogue, Qt::Key_Escape);
        else
            dialogue->close();
    }
    if (!AttendreLaFin(fenetre, dialogue))
        return fini(1);
    if (fermerApres >= 0) {
        // closed while it sent: the window's status bar tells what was done
        if (dialogue && dialogue->isVisible()) {
            erreurs << "le dialogue ne s'est pas fermé" << Qt::endl;
            return 1;
        }
        sortie << Controle<QStatusBar>(&fenetre, "StatusBar1")->currentMessage() << Qt::endl;
        BoitesDErreur();
        return fini(1);
    }
    const bool refuse = !Dialogues::Journal().isEmpty() &&
                        Dialogues::Journal().last().genre == Dialogues::Genre::Question &&
                        etat->text().startsWith(QStringLiteral("Envoi abandonné"));
    if (!refuse) {
        sortie << etat->text() << Qt::endl;
        // the cards left as they are, and what went wrong, under the counts
        const QString details = Controle<QPlainTextEdit>(dialogue, "TxtNoms")->toPlainText();
        if (!details.isEmpty())
            sortie << details << Qt::endl;
    }
    bool echec = BoitesDErreur();
    // a send stopped by the user is told in the dialog, not in a box
    if (const auto& bilan = dialogue->dernierBilan(); bilan && !bilan->reussi()) {
        if (bilan->erreur)
            erreurs << bilan->erreur->texte << Qt::endl;
        echec = true;
    }
    if (refuse)
        erreurs << etat->text() << Qt::endl;
    return fini(echec || refuse || !entiere ? 1 : 0);
}
