#include "pilotage/choix.h"

#include "conversion/messages.h"
#include "conversion/par_classe.h"
#include "conversion/verification.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/fichier_ini.h"
#include "platform/texte.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace onde {

namespace {

QString Natif(const QString& chemin) {
    return QDir::toNativeSeparators(chemin);
}

// Every change, also one cut short by an error, is shown.
auto Signaler(Choix* choix) {
    return qScopeGuard([choix] { emit choix->change(); });
}

} // namespace

QString TexteSansFormat() {
    return QStringLiteral(
        "Il faut choisir un format de carnet pour continuer :\n- soit LDIF pour Thunderbird ou "
        "Convergence (Webmail)\n- soit VCF  pour Thunderbird, Convergence ou Outlook");
}

Choix::Choix(QString cheminReglages, QObject* parent)
    : QObject(parent), m_cheminReglages(std::move(cheminReglages)) {}

TypeExtraction Choix::choisirExtraction(const QString& chemin) {
    const auto signaler = Signaler(this);
    m_source = chemin;
    const QString dossier = PartieDossier(chemin);
    if (!dossier.isEmpty() && !QFileInfo(dossier).isDir())
        throw ErreurFichier(QStringLiteral("Impossible d'ouvrir le dossier ") + dossier);
    // the book's bare name lives beside the extraction; the extraction dialog opens there
    m_dossierExtraction = Natif(QFileInfo(chemin).absolutePath());
    if (!dossier.isEmpty())
        m_etat.inDir = m_dossierExtraction;

    const Reconnaissance reconnaissance = TypeFichier(m_source);
    m_type = reconnaissance.type;
    if (reconnaissance.reconnue())
        m_etat.séparateur = reconnaissance.séparateur;
    // One book per class, and the class sheets, only mean something for pupils
    // distributed in classes.
    m_classesPossibles = m_type == TypeExtraction::ElevesRepartis;
    if (!m_classesPossibles)
        m_parClasse = false;
    switch (m_type) {
    case TypeExtraction::ExtractionInconnue:
        m_carnet.clear();
        return m_type;
    case TypeExtraction::ElevesNonRepartis:
        // their parents' addresses are not those of the year to come
        m_taille = 1;
        break;
    case TypeExtraction::ExtractionResponsables:
    case TypeExtraction::ElevesRepartis:
        break;
    }
    nommerCarnet();
    autoriserLancer();
    return m_type;
}

void Choix::choisirCarnet(const QString& chemin) {
    const auto signaler = Signaler(this);
    m_etat.nomManuel = true;
    m_carnetChoisi = chemin;
    m_carnet = chemin;
    m_etat.extension = MinusculesAscii(PartieExtension(chemin));
    // vCard books are UTF-8 as well: the readers of .vcf files expect it. Any other
    // extension leaves the format shown as it was.
    if (m_etat.extension == QStringLiteral(".ldif")) {
        m_etat.encodage = Encodage::Utf8;
        if (m_format != 0)
            choisirFormat(0);
    } else if (m_etat.extension == QStringLiteral(".vcf")) {
        m_etat.encodage = Encodage::Utf8;
        if (m_format != 1)
            choisirFormat(1);
    }
    autoriserLancer();
}

QString Choix::dossierPourLesClasses() {
    if (m_etat.outDir.isEmpty())
        m_etat.outDir = PartieDossier(m_carnet);
    return m_etat.outDir.isEmpty() ? m_dossierExtraction : m_etat.outDir;
}

void Choix::choisirDossierDesClasses(const QString& dossier) {
    const auto signaler = Signaler(this);
    if (!QDir().mkpath(dossier))
        throw ErreurFichier(QStringLiteral("Impossible de créer le dossier ") + dossier);
    m_etat.outDir = dossier;
    m_carnet = dossier;
}

void Choix::choisirFormat(int format) {
    const auto signaler = Signaler(this);
    m_format = format;
    switch (format) {
    case 0:
        m_etat.extension = QStringLiteral(".ldif");
        break;
    case 1:
        m_etat.extension = QStringLiteral(".vcf");
        break;
    default:
        return;
    }
    nommerCarnet();
    autoriserLancer();
}

void Choix::choisirParClasse(bool parClasse) {
    const auto signaler = Signaler(this);
    m_parClasse = parClasse;
    if (parClasse) {
        if (m_format >= 0)
            return;
        decider(false);
        emit aDire(TexteSansFormat());
        return;
    }
    nommerCarnet();
    autoriserLancer();
}

void Choix::choisirTaille(int taille) {
    const auto signaler = Signaler(this);
    m_taille = taille;
}

void Choix::choisirGarderSansMél(bool garder) {
    const auto signaler = Signaler(this);
    m_garderSansMél = garder;
}

void Choix::choisirCopie(bool copie) {
    const auto signaler = Signaler(this);
    m_copie = copie;
}

void Choix::choisirListeDiffusion(bool liste) {
    const auto signaler = Signaler(this);
    m_listeDiffusion = liste;
}

void Choix::choisirNomEnfant(bool nomEnfant) {
    const auto signaler = Signaler(this);
    m_nomEnfant = nomEnfant;
}

void Choix::choisirRegrouper(bool regrouper) {
    const auto signaler = Signaler(this);
    m_regrouper = regrouper;
}

void Choix::choisirCompteEnLigne(const QString& adresse, const QString& utilisateur,
                                 bool memoriserMotDePasse) {
    const auto signaler = Signaler(this);
    m_adresseEnLigne = adresse;
    m_utilisateurEnLigne = utilisateur;
    m_memoriserMotDePasse = memoriserMotDePasse;
}

void Choix::nommerCarnet() {
    const auto signaler = Signaler(this);
    if (m_etat.extension.isEmpty())
        m_etat.extension = QStringLiteral(".ldif");
    if (!m_parClasse) {
        // A book the user placed stays where they placed it; otherwise it goes beside
        // the extraction.
        if (m_etat.nomManuel) {
            m_carnetChoisi = ChangerExtension(m_carnetChoisi, m_etat.extension);
            m_carnet = m_carnetChoisi;
        } else {
            m_carnet = ChangerExtension(PartieNom(m_source), m_etat.extension);
        }
    }
    if (m_etat.extension == QStringLiteral(".ldif")) {
        m_etat.encodage = Encodage::Utf8;
        m_listePossible = true;
    } else if (m_etat.extension == QStringLiteral(".vcf")) {
        m_etat.encodage = Encodage::Utf8;
        m_listeDiffusion = false;
        m_listePossible = false;
    }
}

void Choix::autoriserLancer() {
    const auto signaler = Signaler(this);
    if (m_source.isEmpty())
        return;
    if (m_parClasse) {
        const Reconnaissance reconnaissance = TypeFichier(m_source);
        if (reconnaissance.reconnue())
            m_etat.séparateur = reconnaissance.séparateur;
        decider(reconnaissance.reconnue());
        return;
    }
    // the usage check the command line asks too; the window's controls leave it only this
    if (const std::optional<Probleme> probleme = VerifierParametres(parametresDuRun());
        probleme && probleme->nature == ProblemeUsage::CarnetEgalExtraction) {
        decider(false);
        emit aDire(MessageCarnetEgalExtraction());
        return;
    }
    decider(true);
}

void Choix::decider(bool lancerPossible) {
    m_lancerPossible = lancerPossible;
    emit lancement(lancerPossible);
}

ParametresRun Choix::parametresDuRun() const {
    ParametresRun p;
    p.dossierCourant = m_dossierExtraction;
    p.source = CheminAbsolu(m_source, p.dossierCourant);
    p.extension = m_etat.extension;
    p.encodage = m_etat.encodage;
    p.garderSansMél = m_garderSansMél;
    p.copie = m_copie;
    p.parClasse = m_parClasse;
    p.listeDiffusion = m_listeDiffusion;
    p.fiche.nomEnfant = m_nomEnfant;
    p.regrouper = m_regrouper;
    // the summary names them
    p.listeSansMél = true;
    // no size selected makes minimal entries
    p.fiche.taille = m_taille == 0 ? TailleCarnet::Complet : TailleCarnet::Minimal;
    p.outDir = CheminAbsolu(m_etat.outDir, p.dossierCourant);
    if (p.parClasse) {
        // the class books go to the output folder, whatever the book box still holds
        p.destination = DossierDesClasses(p);
    } else {
        p.destination = CheminAbsolu(m_carnet, p.dossierCourant);
        // the cards of a single book go beside it, wherever the user put it
        if (!p.destination.isEmpty())
            p.outDir = Natif(QFileInfo(p.destination).absolutePath());
    }
    // the run takes the folder as given: one that exists
    if (p.outDir.isEmpty() || !QFileInfo(p.outDir).isDir())
        p.outDir = Natif(p.dossierCourant);
    return p;
}

void Choix::apresLeRun(const ParametresRun& p, const ResultatRun& resultat) {
    const auto signaler = Signaler(this);
    // also after a failure
    m_etat.extension = resultat.extension;
    m_etat.outDir = p.outDir;
}

Reglages Choix::reglagesActuels() const {
    Reglages r;
    r.dossierEntree = m_etat.inDir;
    r.dossierSortie = m_etat.outDir;
    r.contactSansMél = m_garderSansMél;
    r.backup = m_copie;
    r.patronymesInverses = m_nomEnfant;
    r.unContactParParent = m_regrouper;
    r.typeCarnet = m_taille;
    r.extension = m_etat.extension;
    r.carnetEnLigne = m_adresseEnLigne;
    r.utilisateurEnLigne = m_utilisateurEnLigne;
    r.memoriserMotDePasse = m_memoriserMotDePasse;
    return r;
}

Reglages Choix::lireReglages(Reglages actuels) {
    const auto signaler = Signaler(this);
    const Reglages choisis = reglagesActuels();
    actuels.dossierEntree = choisis.dossierEntree;
    actuels.dossierSortie = choisis.dossierSortie;
    actuels.contactSansMél = choisis.contactSansMél;
    actuels.backup = choisis.backup;
    actuels.patronymesInverses = choisis.patronymesInverses;
    actuels.unContactParParent = choisis.unContactParParent;
    actuels.typeCarnet = choisis.typeCarnet;
    actuels.extension = choisis.extension;
    actuels.carnetEnLigne = choisis.carnetEnLigne;
    actuels.utilisateurEnLigne = choisis.utilisateurEnLigne;
    actuels.memoriserMotDePasse = choisis.memoriserMotDePasse;
    Reglages r = std::move(actuels);
    r.lire(FichierIni(m_cheminReglages));

    // The input folder is kept as the user left it; the dialog uses it only while it exists.
    m_etat.inDir = r.dossierEntree;
    m_etat.outDir = r.dossierSortie;
    m_copie = r.backup;
    m_garderSansMél = r.contactSansMél;
    // the two exclude each other: a file that holds both keeps the older one
    m_nomEnfant = r.patronymesInverses;
    m_regrouper = r.unContactParParent && !r.patronymesInverses;
    m_taille = r.typeCarnet;
    m_adresseEnLigne = r.carnetEnLigne;
    m_utilisateurEnLigne = r.utilisateurEnLigne;
    m_memoriserMotDePasse = r.memoriserMotDePasse;
    // The value is kept as read unless the format shown changes, in which case the
    // format follows as for the user's own choice.
    m_etat.extension = r.extension;
    const int format = MemeTexteSansCasse(r.extension, u".vcf") ? 1 : 0;
    if (m_format != format)
        choisirFormat(format);
    m_etat.nomManuel = false;
    return r;
}

void Choix::enregistrerReglages(const Reglages& reglages) const {
    FichierIni ini(m_cheminReglages);
    reglages.ecrire(ini);
    // the user's configuration folder may not exist yet
    QDir().mkpath(QFileInfo(ini.chemin()).absolutePath());
    ini.enregistrer();
}

} // namespace onde
