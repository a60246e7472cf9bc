#include "ligne_commande.h"

#include "books/liste_sans_mel.h"
#include "books/outlook.h"
#include "conversion/contacts_outlook.h"
#include "conversion/conversion.h"
#include "conversion/messages.h"
#include "conversion/par_classe.h"
#include "conversion/parametres.h"
#include "conversion/verification.h"
#include "enligne/envoi.h"
#include "fiches/fiches_classes.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/texte.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace onde::cli {

namespace {

// How far a long run is, as a line on the error stream that rewrites itself.
class LigneAvancement {
public:
    LigneAvancement(QTextStream& erreurs, Progression progression)
        : m_erreurs(erreurs), m_progression(progression) {
        m_duree.start();
    }
    ~LigneAvancement() { Effacer(); }

    // Told from the run's thread; the main thread waits for the run meanwhile.
    void Montrer(qsizetype lignes, qsizetype total) {
        Montrer(lignes, total, [&] { return TexteAvancement(lignes, total); });
    }
    // The same for any count, in the words `texte` makes; `aussitot`: a change the reader
    // must see at once (the server asks to wait).
    void Montrer(qsizetype fait, qsizetype total, const std::function<QString()>& texte,
                 bool aussitot = false) {
        if (!m_progression.active || m_duree.elapsed() < m_progression.apresMs)
            return;
        // a few times a second is all a reader can follow
        if (!aussitot && m_montree && fait < total && m_duree.elapsed() - m_derniere < 200)
            return;
        m_derniere = m_duree.elapsed();
        const QString ligne = texte();
        m_erreurs << '\r' << ligne.leftJustified(m_largeur);
        m_erreurs.flush();
        m_largeur = qMax(m_largeur, ligne.size());
        m_montree = true;
    }
    // Blanks the progress line, so that a message starts on a clean line.
    void Effacer() {
        if (!m_montree)
            return;
        m_erreurs << '\r' << QString(m_largeur, u' ') << '\r';
        m_erreurs.flush();
        m_montree = false;
    }

private:
    QTextStream& m_erreurs;
    Progression m_progression;
    QElapsedTimer m_duree;
    qint64 m_derniere = 0;
    qsizetype m_largeur = 0;
    bool m_montree = false;
};

void Ecrire(QTextStream& flux, const QString& texte) {
    flux << texte << '\n';
    flux.flush();
}

int ErreurUsage(QTextStream& erreurs, const QString& texte) {
    Ecrire(erreurs, texte);
    Ecrire(erreurs, QStringLiteral("Pour l'aide : onde2carnet --help"));
    return SortieUsage;
}

QString Natif(const QString& chemin) {
    return QDir::toNativeSeparators(chemin);
}

// Says in French what QCommandLineParser refused.
QString TexteOptionRefusee(const QCommandLineParser& analyseur, const QStringList& arguments,
                           const QStringList& avecValeur) {
    const QStringList inconnues = analyseur.unknownOptionNames();
    if (!inconnues.isEmpty()) {
        const QString& nom = inconnues.first();
        return QStringLiteral("Option inconnue : %1%2")
            .arg(nom.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), nom);
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        const qsizetype egal = argument.indexOf(QLatin1Char('='));
        const QString nom = argument.mid(2, egal < 0 ? -1 : egal - 2);
        if (egal >= 0 && !avecValeur.contains(nom))
            return QStringLiteral("L'option --%1 ne prend pas de valeur.").arg(nom);
        if (egal < 0 && avecValeur.contains(nom) && i + 1 == arguments.size())
            return QStringLiteral("L'option --%1 attend une valeur.").arg(nom);
    }
    return QStringLiteral("Ligne de commande invalide.");
}

} // namespace

QString TexteAide() {
    return QStringLiteral(
        "Utilisation : onde2carnet [OPTIONS] EXTRACTION DESTINATION\n"
        "              onde2carnet [OPTIONS] --envoyer=URL [--utilisateur=NOM]\n"
        "                          [--simuler] [--forcer] EXTRACTION [DESTINATION]\n"
        "\n"
        "Convertit une extraction ONDE (fichier CSV) en carnet d'adresses LDIF\n"
        "(Thunderbird, Convergence) ou vCard 4.0 (avec une fiche par contact dans le\n"
        "dossier VCards, pour Outlook).\n"
        "\n"
        "Arguments :\n"
        "  EXTRACTION                 l'extraction ONDE : liste des responsables, liste\n"
        "                             détaillée des élèves répartis ou non répartis\n"
        "  DESTINATION                le carnet à écrire ; avec --par-classe, le dossier\n"
        "                             des carnets (créé s'il n'existe pas)\n"
        "\n"
        "Options :\n"
        "  --format=ldif|vcf          format du carnet ; sans cette option, l'extension\n"
        "                             de DESTINATION le choisit (LDIF pour .ldif ou\n"
        "                             sans extension, vcf pour toute autre) ; avec,\n"
        "                             une DESTINATION d'un autre format est refusée\n"
        "  --complet                  carnet complet : téléphones et adresse postale\n"
        "                             (carnet minimal par défaut)\n"
        "  --garder-sans-mel          garder les contacts sans adresse électronique\n"
        "  --copie                    sauvegarder un carnet existant (nom_date_heure.bak)\n"
        "                             avant de le remplacer\n"
        "  --par-classe               un carnet par classe (élèves répartis)\n"
        "  --liste                    ajouter une liste de diffusion en tête de chaque\n"
        "                             carnet LDIF (pas en vcf)\n"
        "  --nom-enfant               nommer le contact d'après l'enfant au lieu du\n"
        "                             parent\n"
        "  --regrouper                un seul contact par parent : les contacts d'un même\n"
        "                             parent (frères et sœurs) n'en font qu'un\n"
        "  --sans-mel=FICHIER         écrire la liste des contacts sans adresse\n"
        "                             électronique, gardés ou non : classeur (.xlsx)\n"
        "                             ou CSV pour tableur (.csv)\n"
        "  --fiches=FICHIER           écrire aussi les fiches de contacts de chaque\n"
        "                             classe (PDF à imprimer ; élèves répartis\n"
        "                             seulement)\n"
        "  --outlook=FICHIER          écrire aussi les contacts pour Outlook (français),\n"
        "                             à importer d'un coup, chaque classe en catégorie\n"
        "                             (.csv en Windows-1252 : le bilan nomme les contacts\n"
        "                             dont des lettres s'y perdent)\n"
        "  --outlook-web=FICHIER      de même pour Outlook.com et le nouvel Outlook (.csv\n"
        "                             en UTF-8 : chaque lettre gardée)\n"
        "  --dossier-sortie=DOSSIER   dossier des fiches VCards et des carnets par classe\n"
        "                             (par défaut : celui de DESTINATION, ou DESTINATION\n"
        "                             elle-même avec --par-classe)\n"
        "  --envoyer=URL              tenir à jour le carnet d'adresses en ligne\n"
        "                             (CardDAV) à cette adresse : le carnet lui-même,\n"
        "                             ou le serveur (https://, ou http:// vers cet\n"
        "                             ordinateur seulement) ; les contacts sont ceux du\n"
        "                             carnet vcf, une carte par personne ; DESTINATION\n"
        "                             devient facultative\n"
        "  --utilisateur=NOM          l'identifiant sur le serveur ; le mot de passe\n"
        "                             vient de ONDE_MOT_DE_PASSE, sinon du trousseau du\n"
        "                             système, sinon il est demandé au terminal\n"
        "  --simuler                  montrer ce qui serait ajouté, modifié et retiré,\n"
        "                             sans rien changer sur le serveur\n"
        "  --forcer                   envoyer même si plus de la moitié des cartes du\n"
        "                             programme seraient retirées\n"
        "  -h, --help                 afficher cette aide\n"
        "  --version                  afficher la version\n"
        "\n"
        "Codes de sortie :\n"
        "  0  traitement terminé, au moins un contact trouvé\n"
        "  1  échec du traitement, ou de l'envoi du carnet en ligne\n"
        "  2  erreur d'utilisation, ou extraction introuvable\n"
        "  3  extraction non reconnue, ou aucun contact trouvé");
}

namespace {

// What the command line asks for, once read.
struct Demande {
    ParametresRun parametres;
    bool formatNomme = false; // --format given: the destination's extension must agree
    QString extractionSaisie; // the extraction as typed, for the failure's message
    QString listeSansMél;     // the list's file, or empty
    QString fiches;           // the class sheets' file, or empty
    // the files for Outlook, in the order of the options
    std::vector<std::pair<QString, CibleOutlook>> outlook;
    // Read once for the checks, the run and the sheets, once the parameters are sound.
    ExtractionLue extraction;
    // The online book: its address (empty when none is kept), who logs in, and how.
    QUrl envoi;
    QString utilisateur;
    bool simuler = false;
    bool forcer = false;
};

// Reads the arguments: a request, or the exit status when there is nothing to run (help,
// version, an argument refused).
std::variant<Demande, int> Analyser(const QStringList& arguments, QTextStream& sortie,
                                    QTextStream& erreurs) {
    QCommandLineParser analyseur;
    const QCommandLineOption optFormat(QStringLiteral("format"), QStringLiteral("format du carnet"),
                                       QStringLiteral("ldif|vcf"));
    const QCommandLineOption optComplet(QStringLiteral("complet"), QStringLiteral("complet"));
    const QCommandLineOption optSansMél(QStringLiteral("garder-sans-mel"),
                                        QStringLiteral("garder les contacts sans mél"));
    const QCommandLineOption optCopie(QStringLiteral("copie"), QStringLiteral("sauvegarde"));
    const QCommandLineOption optParClasse(QStringLiteral("par-classe"),
                                          QStringLiteral("un carnet par classe"));
    const QCommandLineOption optListe(QStringLiteral("liste"),
                                      QStringLiteral("liste de diffusion"));
    const QCommandLineOption optNomEnfant(QStringLiteral("nom-enfant"),
                                          QStringLiteral("nom de l'enfant"));
    const QCommandLineOption optRegrouper(QStringLiteral("regrouper"),
                                          QStringLiteral("un seul contact par parent"));
    const QCommandLineOption optListeSansMél(QStringLiteral("sans-mel"),
                                             QStringLiteral("liste des contacts sans mél"),
                                             QStringLiteral("FICHIER"));
    const QCommandLineOption optFiches(QStringLiteral("fiches"), QStringLiteral("fiches de classe"),
                                       QStringLiteral("FICHIER"));
    const QCommandLineOption optOutlook(QStringLiteral("outlook"),
                                        QStringLiteral("contacts pour Outlook (français)"),
                                        QStringLiteral("FICHIER"));
    const QCommandLineOption optOutlookWeb(QStringLiteral("outlook-web"),
                                           QStringLiteral("contacts pour Outlook.com"),
                                           QStringLiteral("FICHIER"));
    const QCommandLineOption optDossier(QStringLiteral("dossier-sortie"),
                                        QStringLiteral("dossier de sortie"),
                                        QStringLiteral("DOSSIER"));
    const QCommandLineOption optEnvoyer(QStringLiteral("envoyer"),
                                        QStringLiteral("carnet d'adresses en ligne"),
                                        QStringLiteral("URL"));
    const QCommandLineOption optUtilisateur(QStringLiteral("utilisateur"),
                                            QStringLiteral("identifiant sur le serveur"),
                                            QStringLiteral("NOM"));
    const QCommandLineOption optSimuler(QStringLiteral("simuler"), QStringLiteral("aperçu"));
    const QCommandLineOption optForcer(QStringLiteral("forcer"), QStringLiteral("forcer"));
    const QCommandLineOption optAide(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("aide"));
    const QCommandLineOption optVersion(QStringLiteral("version"), QStringLiteral("version"));
    analyseur.addOptions({optFormat, optComplet, optSansMél, optCopie, optParClasse, optListe,
                          optNomEnfant, optRegrouper, optListeSansMél, optFiches, optOutlook,
                          optOutlookWeb, optDossier, optEnvoyer, optUtilisateur, optSimuler,
                          optForcer, optAide, optVersion});

    if (!analyseur.parse(arguments))
        return ErreurUsage(
            erreurs,
            TexteOptionRefusee(analyseur, arguments,
                               {QStringLiteral("format"), QStringLiteral("dossier-sortie"),
                                QStringLiteral("sans-mel"), QStringLiteral("fiches"),
                                QStringLiteral("outlook"), QStringLiteral("outlook-web"),
                                QStringLiteral("envoyer"), QStringLiteral("utilisateur")}));

    if (analyseur.isSet(optAide)) {
        Ecrire(sortie, TexteAide());
        return SortieSucces;
    }
    if (analyseur.isSet(optVersion)) {
        Ecrire(sortie, QStringLiteral("onde2carnet " ONDE_VERSION));
        return SortieSucces;
    }

    Demande demande;
    ParametresRun& p = demande.parametres;
    // The format choice, as the window's format buttons make it.
    demande.formatNomme = analyseur.isSet(optFormat);
    if (demande.formatNomme) {
        const QString format = analyseur.value(optFormat).toLower();
        if (format == QLatin1String("vcf"))
            p.extension = QStringLiteral(".vcf");
        else if (format != QLatin1String("ldif"))
            return ErreurUsage(erreurs,
                               QStringLiteral("Format inconnu : « %1 » (ldif ou vcf attendu).")
                                   .arg(analyseur.value(optFormat)));
    }
    // A vCard book is UTF-8 as well: the mail clients refuse anything else.
    p.encodage = Encodage::Utf8;

    // The online book: the options that go with it mean nothing without it.
    if (analyseur.isSet(optEnvoyer)) {
        const QString saisie = analyseur.value(optEnvoyer);
        demande.envoi = AdresseSaisie(saisie);
        if (const std::optional<ErreurDav> erreur = VerifierAdresse(demande.envoi, saisie))
            return ErreurUsage(erreurs, erreur->texte);
        demande.utilisateur = analyseur.value(optUtilisateur);
        demande.simuler = analyseur.isSet(optSimuler);
        demande.forcer = analyseur.isSet(optForcer);
    } else {
        for (const QCommandLineOption* option : {&optUtilisateur, &optSimuler, &optForcer})
            if (analyseur.isSet(*option))
                return ErreurUsage(erreurs, QStringLiteral("L'option --%1 ne vaut qu'avec "
                                                           "--envoyer=URL.")
                                                .arg(option->names().first()));
    }

    const QStringList positionnels = analyseur.positionalArguments();
    if (positionnels.isEmpty())
        return ErreurUsage(erreurs, QStringLiteral("Il manque l'extraction ONDE à convertir."));
    if (positionnels.size() < 2 && demande.envoi.isEmpty())
        return ErreurUsage(erreurs, QStringLiteral("Il manque la destination : le carnet à "
                                                   "écrire (le dossier des carnets avec "
                                                   "--par-classe)."));
    if (positionnels.size() > 2)
        return ErreurUsage(
            erreurs,
            QStringLiteral("Trop d'arguments : « %1 » n'était pas attendu.").arg(positionnels[2]));

    // Every name is resolved once, here: the run takes absolute paths.
    p.dossierCourant = Natif(QDir::currentPath());
    demande.extractionSaisie = positionnels[0];
    // Windows takes "/" in a path too, where the path rules see an ordinary character.
    p.source = CheminAbsolu(Natif(positionnels[0]), p.dossierCourant);
    // without a destination, only the online book is kept: no book is written
    if (positionnels.size() >= 2)
        p.destination = CheminAbsolu(Natif(positionnels[1]), p.dossierCourant);
    p.parClasse = analyseur.isSet(optParClasse);
    p.garderSansMél = analyseur.isSet(optSansMél);
    p.copie = analyseur.isSet(optCopie);
    p.listeDiffusion = analyseur.isSet(optListe);
    p.fiche.nomEnfant = analyseur.isSet(optNomEnfant);
    p.regrouper = analyseur.isSet(optRegrouper);
    // gathered only for the list: a district's file has many of them
    p.listeSansMél = analyseur.isSet(optListeSansMél);
    p.fiche.taille = analyseur.isSet(optComplet) ? TailleCarnet::Complet : TailleCarnet::Minimal;

    if (p.destination.isEmpty() && (p.listeSansMél || analyseur.isSet(optFiches)))
        return ErreurUsage(erreurs,
                           QStringLiteral("Les options --sans-mel et --fiches accompagnent "
                                          "un carnet : indiquez sa DESTINATION."));
    if (p.listeSansMél) {
        if (analyseur.value(optListeSansMél).isEmpty())
            return ErreurUsage(erreurs,
                               QStringLiteral("L'option --sans-mel attend un nom de fichier."));
        demande.listeSansMél =
            CheminAbsolu(Natif(analyseur.value(optListeSansMél)), p.dossierCourant);
    }
    if (analyseur.isSet(optFiches)) {
        if (analyseur.value(optFiches).isEmpty())
            return ErreurUsage(erreurs,
                               QStringLiteral("L'option --fiches attend un nom de fichier."));
        demande.fiches = CheminAbsolu(Natif(analyseur.value(optFiches)), p.dossierCourant);
    }
    for (const auto& [option, cible] : {std::pair{&optOutlook, CibleOutlook::Francais},
                                        std::pair{&optOutlookWeb, CibleOutlook::Web}}) {
        if (!analyseur.isSet(*option))
            continue;
        if (p.destination.isEmpty())
            return ErreurUsage(erreurs,
                               QStringLiteral("Les options --outlook et --outlook-web "
                                              "accompagnent un carnet : indiquez sa DESTINATION."));
        const QString valeur = analyseur.value(*option);
        if (valeur.isEmpty())
            return ErreurUsage(erreurs, QStringLiteral("L'option --%1 attend un nom de fichier.")
                                            .arg(option->names().first()));
        demande.outlook.emplace_back(CheminAbsolu(Natif(valeur), p.dossierCourant), cible);
    }
    if (analyseur.isSet(optDossier)) {
        const QString dossier = Natif(analyseur.value(optDossier));
        p.outDir = dossier.isEmpty() ? QString() : CheminAbsolu(dossier, p.dossierCourant);
    } else if (!p.destination.isEmpty()) {
        p.outDir = DossierDesCarnets(p);
    }
    return demande;
}

// A usage problem in the command line's words, which name its options.
QString TexteProbleme(const Probleme& probleme) {
    const QString chemin = Natif(probleme.chemin);
    switch (probleme.nature) {
    case ProblemeUsage::DestinationVide:
        return QStringLiteral("La destination est vide.");
    case ProblemeUsage::OptionsExclusives:
        return QStringLiteral("Les options --regrouper et --nom-enfant s'excluent : choisissez "
                              "l'une ou l'autre.");
    case ProblemeUsage::DestinationDossier:
        return QStringLiteral("La destination « %1 » est un dossier : indiquez le fichier du "
                              "carnet (ou ajoutez --par-classe).")
            .arg(chemin);
    case ProblemeUsage::DestinationPasDossier:
        return QStringLiteral("La destination « %1 » n'est pas un dossier : avec --par-classe, "
                              "elle nomme le dossier des carnets.")
            .arg(chemin);
    case ProblemeUsage::ListeHorsLdif:
        return QStringLiteral("L'option --liste ne vaut que pour un carnet LDIF, pas pour un "
                              "carnet vcf.");
    case ProblemeUsage::ExtractionIntrouvable:
        return QStringLiteral("L'extraction « %1 » est introuvable.").arg(chemin);
    case ProblemeUsage::ExtractionDossier:
        return QStringLiteral("« %1 » est un dossier, pas une extraction ONDE.").arg(chemin);
    case ProblemeUsage::CarnetEgalExtraction:
        return MessageCarnetEgalExtraction();
    case ProblemeUsage::FormatLdifContraire:
        return QStringLiteral("L'option --format=ldif ne vaut que pour un carnet LDIF, pas pour un "
                              "carnet en %1 (toute extension autre que .ldif fait un carnet vcf).")
            .arg(PartieExtension(probleme.chemin));
    case ProblemeUsage::FormatVcfContraire:
        return QStringLiteral("L'option --format=vcf ne vaut que pour un carnet vcf, pas pour un "
                              "carnet en %1.")
            .arg(PartieExtension(probleme.chemin));
    }
    return {};
}

// The usage errors of a request, before anything is written; SortieSucces when it may run.
int Verifier(Demande& demande, QTextStream& erreurs) {
    const ParametresRun& p = demande.parametres;
    if (p.destination.isEmpty()) {
        // the online book alone: the extraction and the options, no book to check
        if (OptionsIncompatibles(p))
            return ErreurUsage(erreurs,
                               QStringLiteral("Les options --regrouper et --nom-enfant "
                                              "s'excluent : choisissez l'une ou l'autre."));
        const QFileInfo source(p.source);
        if (!source.exists())
            return ErreurUsage(
                erreurs,
                QStringLiteral("L'extraction « %1 » est introuvable.").arg(Natif(p.source)));
        if (source.isDir())
            return ErreurUsage(erreurs,
                               QStringLiteral("« %1 » est un dossier, pas une extraction ONDE.")
                                   .arg(Natif(p.source)));
        demande.extraction = LireExtraction(p.source);
        return SortieSucces;
    }
    // before the check of --liste, which would blame the list for the destination's format
    if (demande.formatNomme)
        if (const std::optional<Probleme> probleme = VerifierFormatNomme(p))
            return ErreurUsage(erreurs, TexteProbleme(*probleme));
    if (const std::optional<Probleme> probleme = VerifierParametres(p))
        return ErreurUsage(erreurs, TexteProbleme(*probleme));
    demande.extraction = LireExtraction(p.source);
    // the books the run will write, asked only when a file goes beside them
    const QStringList carnets =
        demande.listeSansMél.isEmpty() && demande.fiches.isEmpty() && demande.outlook.empty()
            ? QStringList()
            : CarnetsPrevus(p, demande.extraction);
    // the list must replace neither the extraction nor a book
    if (!demande.listeSansMél.isEmpty() && AnnexeInterdite(demande.listeSansMél, p, carnets))
        return ErreurUsage(erreurs,
                           QStringLiteral("La liste des contacts sans mél « %1 » ne peut être ni "
                                          "un dossier, ni l'extraction, ni le carnet.")
                               .arg(Natif(demande.listeSansMél)));
    if (!demande.listeSansMél.isEmpty() && !ExtensionListeSansMélAcceptee(demande.listeSansMél))
        return ErreurUsage(erreurs, MessageExtensionListeSansMél(Natif(demande.listeSansMél)));
    if (!demande.fiches.isEmpty()) {
        if (std::optional<QString> erreur = VerifierFiches(p, demande.extraction))
            return ErreurUsage(erreurs, *erreur);
        // the sheets may replace neither the extraction, nor a book, nor the list
        QStringList autres = carnets;
        if (!demande.listeSansMél.isEmpty())
            autres << demande.listeSansMél;
        if (AnnexeInterdite(demande.fiches, p, autres))
            return ErreurUsage(erreurs,
                               QStringLiteral("Les fiches de classe « %1 » ne peuvent être ni un "
                                              "dossier, ni l'extraction, ni un carnet, ni la liste "
                                              "des contacts sans mél.")
                                   .arg(Natif(demande.fiches)));
    }
    // each file for Outlook may replace neither the extraction, nor a book, nor another file
    // of the command
    for (size_t i = 0; i < demande.outlook.size(); ++i) {
        const QString& chemin = demande.outlook[i].first;
        QStringList autres = carnets;
        for (const QString& annexe : {demande.listeSansMél, demande.fiches})
            if (!annexe.isEmpty())
                autres << annexe;
        for (size_t j = 0; j < demande.outlook.size(); ++j)
            if (j != i)
                autres << demande.outlook[j].first;
        if (AnnexeInterdite(chemin, p, autres))
            return ErreurUsage(erreurs,
                               QStringLiteral("Les contacts pour Outlook « %1 » ne peuvent être ni "
                                              "un dossier, ni l'extraction, ni un carnet, ni un "
                                              "autre fichier de la commande.")
                                   .arg(Natif(chemin)));
        if (!ExtensionOutlookAcceptee(chemin))
            return ErreurUsage(erreurs, MessageExtensionOutlook(chemin));
    }
    return SortieSucces;
}

// A failure as the user reads it: the run's message, then what lay under it.
void EcrireEchec(QTextStream& erreurs, const QString& message, const QString& cause) {
    Ecrire(erreurs, TexteBoiteErreur(message));
    if (!cause.isEmpty() && cause != message)
        Ecrire(erreurs, TexteBoiteErreur(cause));
}

// A password typed at the terminal, not shown; nothing when no one is there to type it.
QString LireMotDePasseTerminal(const QString& invite, QTextStream& erreurs) {
#ifdef Q_OS_WIN
    const HANDLE entree = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(entree, &mode))
        return QString();
    erreurs << invite;
    erreurs.flush();
    SetConsoleMode(entree, mode & ~DWORD(ENABLE_ECHO_INPUT));
    // the console's own characters, whatever its code page
    QString mot;
    wchar_t caractere = 0;
    DWORD lus = 0;
    while (ReadConsoleW(entree, &caractere, 1, &lus, nullptr) && lus == 1 && caractere != L'\r' &&
           caractere != L'\n')
        mot += QChar(char16_t(caractere));
    SetConsoleMode(entree, mode);
#else
    if (!isatty(STDIN_FILENO))
        return QString();
    termios avant{};
    const bool terminal = tcgetattr(STDIN_FILENO, &avant) == 0;
    erreurs << invite;
    erreurs.flush();
    if (terminal) {
        termios sansEcho = avant;
        sansEcho.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &sansEcho);
    }
    std::string ligne;
    std::getline(std::cin, ligne);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &avant);
    const QString mot = QString::fromStdString(ligne);
#endif
    // the typed line break was not shown
    erreurs << '\n';
    erreurs.flush();
    return mot;
}

// The password of the online book: ONDE_MOT_DE_PASSE, else the system's keyring, else
// the terminal; none is a failure that says where one can come from, before any
// connection.
std::optional<QString> MotDePasse(const Demande& demande, QTextStream& erreurs) {
    // an empty variable gives none: an empty password is never sent
    if (const QString mot = qEnvironmentVariable("ONDE_MOT_DE_PASSE"); !mot.isEmpty())
        return mot;
    if (demande.utilisateur.isEmpty())
        return QString();
    const MotDePasseGarde garde = MotDePasseDuTrousseau(demande.envoi, demande.utilisateur);
    if (garde.motDePasse)
        return *garde.motDePasse;
    const QString serveur = HoteEtPort(demande.envoi);
    QString mot = LireMotDePasseTerminal(
        QStringLiteral("Mot de passe de %1 sur %2 : ").arg(demande.utilisateur, serveur), erreurs);
    if (!mot.isEmpty())
        return mot;
    if (garde.erreur)
        Ecrire(erreurs, garde.erreur->texte);
    Ecrire(erreurs, QStringLiteral("Aucun mot de passe pour « %1 » sur %2 : donnez-le dans la "
                                   "variable d'environnement ONDE_MOT_DE_PASSE, ou gardez-le "
                                   "dans le trousseau du système (case « Mémoriser le mot de "
                                   "passe » du carnet en ligne de la fenêtre). Rien n'a été "
                                   "envoyé.")
                        .arg(demande.utilisateur, serveur));
    return std::nullopt;
}

// A step's failure, as the command line tells it.
int EchecEnLigne(QTextStream& erreurs, const ErreurDav& erreur) {
    Ecrire(erreurs, erreur.texte);
    if (!erreur.details.isEmpty())
        Ecrire(erreurs, erreur.details);
    return SortieEchec;
}

// Keeps the online book in step with the extraction's contacts, or shows what it would do:
// the online book's sequence, step by step, without a question.
int EnvoyerCarnet(const Demande& demande, QTextStream& sortie, QTextStream& erreurs,
                  Progression progression) {
    const ParametresRun& p = demande.parametres;
    // the extraction first: nothing goes to the network for one that cannot be read
    const ContactsEnLigne contacts = LireContactsEnLigne(p, demande.extraction);
    if (!contacts.reconnue) {
        Ecrire(erreurs, contacts.erreur->texte);
        return SortieSansResultat;
    }
    if (contacts.erreur) {
        EcrireEchec(erreurs, contacts.erreur->texte, contacts.erreur->details);
        return SortieEchec;
    }
    const auto lectureIncomplete = [&] {
        EcrireEchec(erreurs, MessageEchecRun(Natif(demande.extractionSaisie)), contacts.cause);
        return SortieEchec;
    };

    CompteEnLigne compte;
    compte.adresse = demande.envoi;
    compte.utilisateur = demande.utilisateur;
    const std::optional<QString> motDePasse = MotDePasse(demande, erreurs);
    if (!motDePasse)
        return SortieEchec;
    compte.motDePasse = *motDePasse;
    // nobody stops the command line but the system
    const Annulation jamais;
    const ConnexionEnLigne connexion = ConnecterEnLigne(compte, jamais);
    CarnetDuCompte choix = CarnetAUtiliser(connexion.carnets);
    if (choix.erreur)
        return EchecEnLigne(erreurs, *choix.erreur);
    compte.motDePasse = connexion.motDePasse;
    if (choix.aCreer && !demande.simuler) {
        // an account without a book: the program makes its own, the one a user of the window
        // would make by default
        const CreationEnLigne creation =
            CreerCarnetEnLigne(compte, connexion.carnets.domicile, NomCarnetDuProgramme(),
                               connexion.carnets.carnets, jamais);
        if (creation.connexion.carnets.erreur)
            return EchecEnLigne(erreurs, *creation.connexion.carnets.erreur);
        choix.carnet = creation.carnet;
    }
    const ApercuEnLigne apercu = ApercevoirEnLigne(compte, choix.carnet, contacts, p.fiche, jamais);
    if (apercu.erreur)
        return EchecEnLigne(erreurs, *apercu.erreur);
    const Plan& plan = apercu.plan;

    if (demande.simuler) {
        Ecrire(sortie, TexteApercu(plan));
        return contacts.entiers ? SortieSucces : lectureIncomplete();
    }
    if (plan.retraitsExcessifs() && !demande.forcer) {
        Ecrire(erreurs, TexteRefusRetraits(plan));
        return SortieEchec;
    }
    Bilan bilan;
    {
        LigneAvancement avancement(erreurs, progression);
        bilan = EnvoyerEnLigne(compte, apercu, jamais, [&](const AvancementEnvoi& a) {
            avancement.Montrer(
                a.fait, a.total, [&a] { return TexteEnvoi(a); }, a.attente > 0);
        });
    }
    Ecrire(sortie, TexteBilan(bilan));
    if (const QString conflits = TexteConflits(bilan); !conflits.isEmpty())
        Ecrire(sortie, conflits);
    if (const QString problemes = TexteProblemes(bilan); !problemes.isEmpty())
        Ecrire(erreurs, problemes);
    if (!bilan.reussi())
        return SortieEchec;
    return contacts.entiers ? SortieSucces : lectureIncomplete();
}

int Lancer(Demande& demande, QTextStream& sortie, QTextStream& erreurs, Progression progression) {
    const ParametresRun& p = demande.parametres;
    if (p.destination.isEmpty())
        return EnvoyerCarnet(demande, sortie, erreurs, progression);
    if (p.parClasse && !QFileInfo::exists(p.destination) && !QDir().mkpath(p.destination)) {
        Ecrire(
            erreurs,
            TexteBoiteErreur(
                QStringLiteral("Impossible de créer le dossier « %1 »").arg(Natif(p.destination))));
        return SortieEchec;
    }
    // The run takes the output folder as given: the working folder when none is named, or
    // when a single book's is not there; a per-class folder named holds the books too, and
    // stays as named.
    if (p.outDir.isEmpty() || (!p.parClasse && !QFileInfo(p.outDir).isDir()))
        demande.parametres.outDir = Natif(p.dossierCourant);

    ResultatRun resultat;
    {
        LigneAvancement avancement(erreurs, progression);
        // the sheets read the lines after the run: a copy shares their text; else the run
        // lets them go before it publishes the books
        ExtractionLue extraction =
            demande.fiches.isEmpty() && demande.envoi.isEmpty() && demande.outlook.empty()
                ? std::move(demande.extraction)
                : demande.extraction;
        resultat = LancerConversion(p, std::move(extraction),
                                    [&avancement](qsizetype lignes, qsizetype total) {
                                        avancement.Montrer(lignes, total);
                                    });
    }

    switch (resultat.issue) {
    case IssueRun::EchecReconnaissance:
        EcrireEchec(erreurs, resultat.erreur, resultat.cause);
        return SortieEchec;
    case IssueRun::Echec:
        // the extraction named as the user wrote it (a relative name stays relative), in the
        // platform's separators as every path the command line names
        EcrireEchec(erreurs, MessageEchecRun(Natif(demande.extractionSaisie)), resultat.cause);
        return SortieEchec;
    case IssueRun::SourceDisparue:
        Ecrire(erreurs, QStringLiteral("L'extraction « %1 » a disparu avant son traitement.")
                            .arg(Natif(p.source)));
        return SortieEchec;
    case IssueRun::NonReconnue:
        for (const QString& message : std::as_const(resultat.messages))
            Ecrire(erreurs, message);
        return SortieSansResultat;
    case IssueRun::Annulee: // the command line gives no way to stop a run
        for (const QString& message : std::as_const(resultat.messages))
            Ecrire(erreurs, message);
        return SortieEchec;
    case IssueRun::AucunContact:
    case IssueRun::Terminee:
        for (const QString& message : std::as_const(resultat.messages))
            Ecrire(sortie, message);
        // what a run that found no contact left as it was
        if (!resultat.carnetsLaissés.isEmpty())
            Ecrire(sortie, resultat.carnetsLaissés);
        break;
    }

    if (!demande.listeSansMél.isEmpty()) {
        try {
            EnregistrerListeSansMél(demande.listeSansMél, resultat.sansMél);
        } catch (const Erreur& e) {
            EcrireEchec(erreurs, e.message(), e.cause());
            return SortieEchec;
        }
        Ecrire(sortie, QStringLiteral("Liste des contacts sans mél enregistrée : %1")
                           .arg(Natif(demande.listeSansMél)));
    }
    if (!demande.fiches.isEmpty()) {
        try {
            const ExtractionLue& extraction = demande.extraction;
            // one sheet per class book
            EnregistrerFichesClasses(extraction.type(), extraction.lignes,
                                     extraction.reconnaissance.séparateur, QDate::currentDate(),
                                     demande.fiches, CarnetsDesFiches(p, extraction));
        } catch (const Erreur& e) {
            EcrireEchec(erreurs, e.message(), e.cause());
            return SortieEchec;
        }
        Ecrire(sortie,
               QStringLiteral("Fiches de classe enregistrées : %1").arg(Natif(demande.fiches)));
    }
    for (const auto& [chemin, cible] : demande.outlook) {
        BilanOutlook bilan;
        try {
            bilan = EcrireContactsOutlook(p, demande.extraction, cible, chemin);
        } catch (const Erreur& e) {
            EcrireEchec(erreurs, e.message(), e.cause());
            return SortieEchec;
        }
        Ecrire(sortie, MessageContactsOutlook(cible, chemin, bilan.contacts));
        if (!bilan.abimes.isEmpty())
            Ecrire(sortie, AvertissementContactsOutlook(bilan.abimes));
    }
    const int code = resultat.issue == IssueRun::Terminee ? SortieSucces : SortieSansResultat;
    if (demande.envoi.isEmpty())
        return code;
    const int envoi = EnvoyerCarnet(demande, sortie, erreurs, progression);
    return envoi != SortieSucces ? envoi : code;
}

} // namespace

int ExecuterLigneCommande(const QStringList& arguments, QTextStream& sortie, QTextStream& erreurs,
                          Progression progression) {
    std::variant<Demande, int> demande = Analyser(arguments, sortie, erreurs);
    if (const int* code = std::get_if<int>(&demande))
        return *code;
    const int code = Verifier(std::get<Demande>(demande), erreurs);
    if (code != SortieSucces)
        return code;
    return Lancer(std::get<Demande>(demande), sortie, erreurs, progression);
}

} // namespace onde::cli
