#include "ligne_commande.h"

#include "books/liste_sans_mel.h"
#include "conversion/conversion.h"
#include "conversion/hote.h"
#include "conversion/parametres.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/texte.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <exception>
#include <optional>

namespace onde::cli {

namespace {

// The window's messages, printed: the failure-like ones on the error stream.
class HoteLigneCommande : public HoteRun {
public:
    HoteLigneCommande(QTextStream& sortie, QTextStream& erreurs, Progression progression)
        : m_sortie(sortie), m_erreurs(erreurs), m_progression(progression) {
        m_duree.start();
    }
    ~HoteLigneCommande() override { EffacerAvancement(); }

    void Avancement(qsizetype lignes, qsizetype total) override {
        if (!m_progression.active || m_duree.elapsed() < m_progression.apresMs)
            return;
        // a few times a second is all a reader can follow
        if (m_montree && lignes < total && m_duree.elapsed() - m_derniere < 200)
            return;
        m_derniere = m_duree.elapsed();
        const QLocale francais(QLocale::French);
        const QString ligne = QStringLiteral("Traitement en cours : %1 lignes sur %2")
                                  .arg(francais.toString(lignes), francais.toString(total));
        m_erreurs << '\r' << ligne.leftJustified(m_largeur);
        m_erreurs.flush();
        m_largeur = qMax(m_largeur, ligne.size());
        m_montree = true;
    }
    // Blanks the progress line, so that a message starts on a clean line.
    void EffacerAvancement() {
        if (!m_montree)
            return;
        m_erreurs << '\r' << QString(m_largeur, u' ') << '\r';
        m_erreurs.flush();
        m_montree = false;
    }

    void Message(const QString& texte) override {
        EffacerAvancement();
        QTextStream& flux = texte == MessageExtractionNonReconnue() ? m_erreurs : m_sortie;
        flux << texte << '\n';
        flux.flush();
    }
    QString LegendeBouton() const override { return QStringLiteral("Lancer le traitement"); }
    void DefinirLegendeBouton(const QString&) override {}
    void ActiverBouton(bool) override {}
    void CurseurBouton(Curseur) override {}

private:
    QTextStream& m_sortie;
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

// The path as the file system knows it, so that two ways of writing one file compare
// equal: through a link, with ".." or relative to the current folder.
QString CheminResolu(const QString& chemin) {
    const QFileInfo info(chemin);
    const QString canonique = info.canonicalFilePath();
    return QDir::toNativeSeparators(canonique.isEmpty() ? info.absoluteFilePath() : canonique);
}

} // namespace

QString TexteAide() {
    return QStringLiteral(
        "Utilisation : onde2carnet [OPTIONS] EXTRACTION DESTINATION\n"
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
        "  --format=ldif|vcf          format du carnet (ldif par défaut) ; une DESTINATION\n"
        "                             en .ldif ou .vcf choisit elle-même le format\n"
        "  --complet                  carnet complet : téléphones et adresse postale\n"
        "                             (carnet minimal par défaut)\n"
        "  --garder-sans-mel          garder les contacts sans adresse électronique\n"
        "  --copie                    sauvegarder un carnet existant (nom_date_heure.bak)\n"
        "                             avant de le remplacer\n"
        "  --par-classe               un carnet par classe (élèves répartis)\n"
        "  --liste                    ajouter une liste de diffusion en tête de chaque\n"
        "                             carnet LDIF (pas en vcf)\n"
        "  --nom-enfant               nommer le contact d'après l'enfant au lieu du parent\n"
        "  --regrouper                un seul contact par parent : les contacts d'un même\n"
        "                             parent (frères et sœurs) n'en font qu'un\n"
        "  --sans-mel=FICHIER         écrire la liste des contacts sans adresse\n"
        "                             électronique, gardés ou non : classeur (.xlsx)\n"
        "                             ou CSV pour tableur (.csv)\n"
        "  --dossier-sortie=DOSSIER   dossier des fiches VCards et des carnets par classe\n"
        "                             (par défaut : celui de DESTINATION, ou DESTINATION\n"
        "                             elle-même avec --par-classe)\n"
        "  -h, --help                 afficher cette aide\n"
        "  --version                  afficher la version\n"
        "\n"
        "Codes de sortie :\n"
        "  0  traitement terminé, au moins un contact trouvé\n"
        "  1  échec du traitement\n"
        "  2  erreur d'utilisation, ou extraction introuvable\n"
        "  3  extraction non reconnue, ou aucun contact trouvé");
}

int ExecuterLigneCommande(const QStringList& arguments, QTextStream& sortie, QTextStream& erreurs,
                          Progression progression) {
    QCommandLineParser analyseur;
    const QCommandLineOption optFormat(QStringLiteral("format"), QStringLiteral("format du carnet"),
                                       QStringLiteral("ldif|vcf"));
    const QCommandLineOption optComplet(QStringLiteral("complet"), QStringLiteral("complet"));
    const QCommandLineOption optSansMel(QStringLiteral("garder-sans-mel"),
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
    const QCommandLineOption optListeSansMel(QStringLiteral("sans-mel"),
                                             QStringLiteral("liste des contacts sans mél"),
                                             QStringLiteral("FICHIER"));
    const QCommandLineOption optDossier(QStringLiteral("dossier-sortie"),
                                        QStringLiteral("dossier de sortie"),
                                        QStringLiteral("DOSSIER"));
    const QCommandLineOption optAide(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("aide"));
    const QCommandLineOption optVersion(QStringLiteral("version"), QStringLiteral("version"));
    analyseur.addOptions({optFormat, optComplet, optSansMel, optCopie, optParClasse, optListe,
                          optNomEnfant, optRegrouper, optListeSansMel, optDossier, optAide,
                          optVersion});

    if (!analyseur.parse(arguments))
        return ErreurUsage(
            erreurs, TexteOptionRefusee(analyseur, arguments,
                                        {QStringLiteral("format"), QStringLiteral("dossier-sortie"),
                                         QStringLiteral("sans-mel")}));

    if (analyseur.isSet(optAide)) {
        Ecrire(sortie, TexteAide());
        return SortieSucces;
    }
    if (analyseur.isSet(optVersion)) {
        Ecrire(sortie, QStringLiteral("onde2carnet " ONDE_VERSION));
        return SortieSucces;
    }

    ParametresRun p;
    EtatRun etat;
    // The format choice, as the window's format buttons make it.
    etat.extension = QStringLiteral(".ldif");
    if (analyseur.isSet(optFormat)) {
        const QString format = analyseur.value(optFormat).toLower();
        if (format == QLatin1String("vcf"))
            etat.extension = QStringLiteral(".vcf");
        else if (format != QLatin1String("ldif"))
            return ErreurUsage(erreurs,
                               QStringLiteral("Format inconnu : « %1 » (ldif ou vcf attendu).")
                                   .arg(analyseur.value(optFormat)));
    }
    // A vCard book is UTF-8 as well: the mail clients refuse anything else.
    p.encodage = Encodage::Utf8;

    const QStringList positionnels = analyseur.positionalArguments();
    if (positionnels.isEmpty())
        return ErreurUsage(erreurs, QStringLiteral("Il manque l'extraction ONDE à convertir."));
    if (positionnels.size() < 2)
        return ErreurUsage(erreurs, QStringLiteral("Il manque la destination : le carnet à "
                                                   "écrire (le dossier des carnets avec "
                                                   "--par-classe)."));
    if (positionnels.size() > 2)
        return ErreurUsage(
            erreurs,
            QStringLiteral("Trop d'arguments : « %1 » n'était pas attendu.").arg(positionnels[2]));

    // Windows takes "/" in a path too, where the path rules see an ordinary character.
    p.source = Natif(positionnels[0]);
    p.destination = Natif(positionnels[1]);
    p.parClasse = analyseur.isSet(optParClasse);
    p.garderSansMél = analyseur.isSet(optSansMel);
    p.copie = analyseur.isSet(optCopie);
    p.listeDiffusion = analyseur.isSet(optListe);
    p.fiche.nomEnfant = analyseur.isSet(optNomEnfant);
    p.regrouper = analyseur.isSet(optRegrouper);
    // gathered only for the list: a district's file has many of them
    p.listeSansMel = analyseur.isSet(optListeSansMel);
    p.fiche.taille = analyseur.isSet(optComplet) ? TailleCarnet::Complet : TailleCarnet::Minimal;

    if (p.destination.isEmpty())
        return ErreurUsage(erreurs, QStringLiteral("La destination est vide."));
    // a contact named after a child is no longer one parent's
    if (p.regrouper && p.fiche.nomEnfant)
        return ErreurUsage(erreurs, QStringLiteral("Les options --regrouper et --nom-enfant "
                                                   "s'excluent : choisissez l'une ou l'autre."));
    const QString listeSansMel = analyseur.value(optListeSansMel);
    if (analyseur.isSet(optListeSansMel) && listeSansMel.isEmpty())
        return ErreurUsage(erreurs,
                           QStringLiteral("L'option --sans-mel attend un nom de fichier."));

    const QFileInfo destination(p.destination);
    if (!p.parClasse) {
        // Taken as if confirmed in the window's book dialog: its extension may choose
        // the format.
        const QString ext = MinusculesAscii(PartieExtension(p.destination));
        if (!ext.isEmpty())
            etat.extension = ext;
        if (destination.isDir())
            return ErreurUsage(
                erreurs,
                QStringLiteral("La destination « %1 » est un dossier : indiquez le fichier du "
                               "carnet (ou ajoutez --par-classe).")
                    .arg(Natif(p.destination)));
    } else if (destination.exists() && !destination.isDir()) {
        return ErreurUsage(erreurs,
                           QStringLiteral("La destination « %1 » n'est pas un dossier : avec "
                                          "--par-classe, elle nomme le dossier des carnets.")
                               .arg(Natif(p.destination)));
    }

    // A list heads LDIF books only: any other extension makes vCard books.
    if (p.listeDiffusion && FormatDeExtension(etat.extension) != FormatCarnet::Ldif)
        return ErreurUsage(erreurs, QStringLiteral("L'option --liste ne vaut que pour un carnet "
                                                   "LDIF, pas pour un carnet vcf."));

    const QFileInfo source(p.source);
    if (!source.exists())
        return ErreurUsage(
            erreurs, QStringLiteral("L'extraction « %1 » est introuvable.").arg(Natif(p.source)));
    if (source.isDir())
        return ErreurUsage(
            erreurs,
            QStringLiteral("« %1 » est un dossier, pas une extraction ONDE.").arg(Natif(p.source)));

    if (!p.parClasse && FichiersIdentiques(CheminResolu(p.destination), CheminResolu(p.source)))
        return ErreurUsage(erreurs, MessageCarnetEgalExtraction());
    // the list must replace neither the extraction nor the book
    if (!listeSansMel.isEmpty()) {
        const QString liste = CheminResolu(listeSansMel);
        if (QFileInfo(listeSansMel).isDir() || FichiersIdentiques(liste, CheminResolu(p.source)) ||
            (!p.parClasse && FichiersIdentiques(liste, CheminResolu(p.destination))))
            return ErreurUsage(erreurs,
                               QStringLiteral("La liste des contacts sans mél « %1 » ne peut être "
                                              "ni un dossier, ni l'extraction, ni le carnet.")
                                   .arg(Natif(listeSansMel)));
        if (!ExtensionListeSansMelAcceptee(listeSansMel))
            return ErreurUsage(erreurs, MessageExtensionListeSansMel(Natif(listeSansMel)));
    }

    if (analyseur.isSet(optDossier)) {
        const QString dossier = Natif(analyseur.value(optDossier));
        etat.outDir = dossier.isEmpty() ? QString() : Natif(QFileInfo(dossier).absoluteFilePath());
    } else {
        etat.outDir =
            Natif(p.parClasse ? destination.absoluteFilePath() : destination.absolutePath());
    }

    if (p.parClasse && !destination.exists() && !QDir().mkpath(p.destination)) {
        Ecrire(
            erreurs,
            TexteBoiteErreur(
                QStringLiteral("Impossible de créer le dossier « %1 »").arg(Natif(p.destination))));
        return SortieEchec;
    }

    HoteLigneCommande hote(sortie, erreurs, progression);
    BilanRun bilan;
    try {
        bilan = LancerConversion(p, etat, hote);
    } catch (const Erreur& e) {
        hote.EffacerAvancement();
        Ecrire(erreurs, TexteBoiteErreur(e.message()));
        return SortieEchec;
    } catch (const std::exception& e) {
        hote.EffacerAvancement();
        Ecrire(erreurs, TexteBoiteErreur(QString::fromLocal8Bit(e.what())));
        return SortieEchec;
    }
    hote.EffacerAvancement();

    if (!listeSansMel.isEmpty() &&
        (bilan.issue == IssueRun::Terminee || bilan.issue == IssueRun::AucunContact)) {
        try {
            EnregistrerListeSansMel(listeSansMel, bilan.sansMél);
        } catch (const Erreur& e) {
            Ecrire(erreurs, TexteBoiteErreur(e.message()));
            return SortieEchec;
        }
    }

    switch (bilan.issue) {
    case IssueRun::Terminee:
        return SortieSucces;
    case IssueRun::NonReconnue:
    case IssueRun::AucunContact:
        return SortieSansResultat;
    case IssueRun::SourceDisparue:
        Ecrire(erreurs, QStringLiteral("L'extraction « %1 » a disparu avant son traitement.")
                            .arg(Natif(p.source)));
        return SortieEchec;
    }
    return SortieEchec;
}

} // namespace onde::cli
