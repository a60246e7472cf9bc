#include "conversion/conversion.h"

#include "books/ldif.h"
#include "books/liste_diffusion.h"
#include "books/vcard.h"
#include "conversion/par_classe.h"
#include "conversion/reencodage.h"
#include "conversion/sauvegarde.h"
#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/texte.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <optional>

namespace onde {

QString MessageExtractionNonReconnue() {
    return QStringLiteral("Type d'extraction non reconnu : vérifiez si votre fichier n'est pas "
                          "endommagé.\nNe l'ouvrez pas non plus après extraction !");
}

QString MessageAucunContact() {
    return QStringLiteral("Traitement terminé.\nAucun contact trouvé !!!)\nVérifiez votre "
                          "extraction !");
}

QString MessageMelsInfructueux() {
    return QStringLiteral("La recherche des méls semble plutôt infructueuse.\nVous pouvez quand "
                          "même obtenir une liste en cochant l'option \"Garder les contacts sans "
                          "mél\" !");
}

QString MessageBilan(qint32 trouvés, qint32 sansMél, bool garderSansMél) {
    QString texte = QStringLiteral("Traitement terminé.\n\n") + QString::number(trouvés) +
                    QStringLiteral(" contacts trouvés : ");
    if (sansMél == 0)
        return texte + QStringLiteral("tous les contacts ont une adresse électronique.");
    // 32-bit counters, as the run keeps them.
    const qint32 avecMél = qint32(quint32(trouvés) - quint32(sansMél));
    texte += QLatin1Char('\n') + QString::number(avecMél) +
             QStringLiteral(" fiche(s) avec mél importées dans le carnet d'adresses.") +
             QLatin1Char('\n') + QString::number(sansMél);
    texte += garderSansMél ? QStringLiteral(" fiche(s) sans mél ont également été ajoutée(s) !")
                           : QStringLiteral(" fiche(s) sans mél non pas été conservée(s).");
    return texte;
}

QString MessageEchecRun(const QString& source) {
    return QStringLiteral("Erreur à l'encodage du fichier ") + source;
}

bool FichiersIdentiques(const QString& unCarnet, const QString& source) {
    if (PartieDossier(unCarnet).isEmpty() && unCarnet == PartieNom(source))
        return true;
    const QLocale locale;
    return locale.toUpper(unCarnet) == locale.toUpper(source);
}

QString MessageCarnetEgalExtraction() {
    return QStringLiteral("Le carnet généré ne peut pas avoir le même nom ET le même emplacement "
                          "que l'extraction à traiter !\nChangez le nom du carnet ou son dossier "
                          "d'enregistrement !");
}

namespace {

// The run button while the run works: the busy caption, disabled, the hourglass. The
// caption and the cursor come back when it ends, whichever way the run goes on.
class Occupation {
public:
    explicit Occupation(HoteRun& hote) : m_hote(hote), m_legende(hote.LegendeBouton()) {
        m_hote.DefinirLegendeBouton(QString::fromUtf16(LegendeTraitementEnCours));
        m_hote.ActiverBouton(false);
        m_hote.CurseurBouton(Curseur::Sablier);
    }
    ~Occupation() {
        m_hote.DefinirLegendeBouton(m_legende);
        m_hote.CurseurBouton(Curseur::Defaut);
    }
    Occupation(const Occupation&) = delete;
    Occupation& operator=(const Occupation&) = delete;

private:
    HoteRun& m_hote;
    QString m_legende;
};

} // namespace

Conversion::Conversion(const ParametresRun& parametres, EtatRun& etat, HoteRun& hote,
                       Horloge horloge)
    : m_p(parametres), m_etat(etat), m_hote(hote), m_horloge(std::move(horloge)) {}

BilanRun Conversion::Executer() {
    // Recognition is not guarded: its own failure reaches the caller unchanged.
    const Reconnaissance reconnaissance = TypeFichier(m_p.source);
    if (!reconnaissance.reconnue()) {
        m_hote.CurseurBouton(Curseur::Defaut);
        m_hote.Message(MessageExtractionNonReconnue());
        return {IssueRun::NonReconnue, 0, 0};
    }
    m_type = reconnaissance.type;
    m_etat.séparateur = reconnaissance.séparateur;

    // In per-class mode the destination is the books' folder, whose name says nothing
    // of the books' format.
    if (!m_p.parClasse) {
        const QString ext = PartieExtension(m_p.destination);
        if (!ext.isEmpty())
            m_etat.extension = MinusculesAscii(ext);
    }
    m_format = FormatDeExtension(m_etat.extension);

    m_trouvés = 0;
    m_sansMél = 0;
    m_outDirVerifie = false;
    m_vcardsPret = false;

    if (!QFileInfo::exists(m_p.source))
        return {IssueRun::SourceDisparue, 0, 0};

    // From here on, the button is given back whichever way the run ends.
    const auto rendreBouton = qScopeGuard([this] { m_hote.ActiverBouton(true); });
    std::optional<Occupation> occupation;
    try {
        m_lignes = ChargerLignes(m_p.source);
        occupation.emplace(m_hote);
        const bool carnetUnique = !(m_type == TypeExtraction::ElevesRepartis && m_p.parClasse);
        Ecrire();
        occupation.reset();

        BilanRun bilan{IssueRun::AucunContact, m_trouvés, m_sansMél};
        if (m_trouvés == 0) {
            m_hote.Message(MessageAucunContact());
        } else {
            if (carnetUnique)
                doEncodage(m_p.destination, m_p.encodage);
            m_hote.Message(MessageBilan(m_trouvés, m_sansMél, m_p.garderSansMél));
            if (!m_p.garderSansMél && m_trouvés == m_sansMél)
                m_hote.Message(MessageMelsInfructueux());
            bilan.issue = IssueRun::Terminee;
        }
        m_lignes = Lignes();
        return bilan;
    } catch (...) {
        // What was written so far goes to the disk; a failed close changes nothing more.
        if (m_carnet.estOuvert()) {
            try {
                m_carnet.fermer();
            } catch (...) {
            }
        }
        m_lignes = Lignes();
        occupation.reset();
        throw Erreur(MessageEchecRun(m_p.source));
    }
}

void Conversion::Ecrire() {
    switch (m_type) {
    case TypeExtraction::ElevesNonRepartis:
        // the per-class option plays no part for this kind
        CarnetUnique(true);
        if (m_p.listeDiffusion)
            EcrireListeDiffusion(m_p.destination, QStringLiteral("Liste N+1"));
        return;
    case TypeExtraction::ElevesRepartis:
        if (m_p.parClasse) {
            BrancheParClasse(m_lignes, m_type, m_p, m_etat.extension, m_etat.séparateur,
                             m_etat.outDir, m_horloge, *this);
            return;
        }
        break;
    case TypeExtraction::ExtractionResponsables:
        // one book per class means nothing for this kind: nothing is written
        if (m_p.parClasse)
            return;
        break;
    case TypeExtraction::ExtractionInconnue:
        return;
    }
    CarnetUnique(false);
    if (m_p.listeDiffusion)
        EcrireListeDiffusion(m_p.destination, QStringLiteral("Responsables"));
}

void Conversion::CarnetUnique(bool avecSuites) {
    SauvegarderCarnet(m_p.destination, m_p.copie, m_horloge);
    m_carnet.ouvrir(m_p.destination, Encodage::Ansi);
    DesignerCarnet(m_carnet);

    const QString& sep = m_etat.séparateur;
    const qsizetype n = m_lignes.size();
    qsizetype i = 1;
    while (i < n) {
        const QStringView ligne = m_lignes[i];
        if (!ligne.isEmpty()) {
            Rangee champs = DecouperLigne(m_lignes, i, sep);
            TraiterLigne(m_type, champs, *this);
            // Not-distributed pupils: a line without separator holds one more value of the
            // record's last field. Only one such line follows a record.
            if (avecSuites && i + 1 < n && !m_lignes[i + 1].contains(sep)) {
                QString suite = SansGuillemets(m_lignes[i + 1]);
                if (!suite.isEmpty()) {
                    champs.RemplacerDernier(std::move(suite));
                    TraiterLigne(m_type, champs, *this);
                }
                i += 2;
                continue;
            }
        }
        ++i;
    }
    m_carnet.fermer();
    // Nothing reads the source any more: free it before the book is read back.
    m_lignes = Lignes();
}

QString Conversion::DossierVCards() {
    const QString dossier = JoindreChemin(m_etat.outDir, QStringLiteral("VCards"));
    if (!m_vcardsPret) {
        if (!QFileInfo(dossier).isDir() && !QDir().mkdir(dossier))
            throw ErreurFichier(QStringLiteral("Impossible de créer le dossier ") +
                                QDir::toNativeSeparators(dossier));
        m_vcardsPret = true;
    }
    return dossier;
}

void Conversion::DesignerCarnet(FichierTexte& carnet) {
    m_carnetCourant = &carnet;
}

void Conversion::EnregistrerContact(const TParent& contact) {
    m_trouvés = qint32(quint32(m_trouvés) + 1u);
    const bool sansMél = contact.mél.isEmpty();

    if (!sansMél || m_p.garderSansMél) {
        if (!m_outDirVerifie) {
            if (m_etat.outDir.isEmpty() || !QFileInfo(m_etat.outDir).isDir())
                m_etat.outDir = QDir::toNativeSeparators(QDir::currentPath());
            m_outDirVerifie = true;
        }
        FichierTexte& carnet = *m_carnetCourant;
        if (m_format == FormatCarnet::Ldif) {
            EcrireFicheLDIF(carnet, contact, m_p.fiche, m_horloge);
        } else {
            EcrireFicheVCF(carnet, contact, m_p.fiche);
            // The card's name is made safe: a name can no longer leave the folder or fail
            // the run on a character the file system refuses.
            const QString nomCarte =
                NomDeFichierSur(contact.nom + QLatin1Char(' ') + contact.prénom) +
                QStringLiteral(".vcf");
            FichierTexte carte(JoindreChemin(DossierVCards(), nomCarte), Encodage::Ansi);
            EcrireFicheVCF(carte, contact, m_p.fiche);
            carte.fermer();
        }
    }

    if (sansMél)
        m_sansMél = qint32(quint32(m_sansMél) + 1u);
}

BilanRun LancerConversion(const ParametresRun& parametres, EtatRun& etat, HoteRun& hote,
                          const Horloge& horloge) {
    Conversion run(parametres, etat, hote, horloge);
    return run.Executer();
}

} // namespace onde
