#include "conversion/conversion.h"

#include "books/ldif.h"
#include "books/vcard.h"
#include "conversion/par_classe.h"
#include "conversion/regroupement.h"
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
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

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

QString MessageBilan(qint32 trouvés, qint32 sansMél, bool garderSansMél, qint32 regroupés) {
    const QString regroupement =
        regroupés > 0 ? QLatin1Char('\n') + QString::number(regroupés) +
                            QStringLiteral(" contact(s) regroupé(s) avec celui du même parent.")
                      : QString();
    QString texte = QStringLiteral("Traitement terminé.\n\n") + QString::number(trouvés) +
                    QStringLiteral(" contacts trouvés : ");
    if (sansMél == 0)
        return texte + QStringLiteral("tous les contacts ont une adresse électronique.") +
               regroupement;
    // 32-bit counters, as the run keeps them.
    const qint32 avecMél = qint32(quint32(trouvés) - quint32(sansMél));
    texte += QLatin1Char('\n') + QString::number(avecMél) +
             QStringLiteral(" fiche(s) avec mél importées dans le carnet d'adresses.") +
             QLatin1Char('\n') + QString::number(sansMél);
    texte += garderSansMél ? QStringLiteral(" fiche(s) sans mél ont également été ajoutée(s) !")
                           : QStringLiteral(" fiche(s) sans mél non pas été conservée(s).");
    return texte + regroupement;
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

namespace {

BilanRun Issue(IssueRun issue) {
    BilanRun bilan;
    bilan.issue = issue;
    return bilan;
}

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
        return Issue(IssueRun::NonReconnue);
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
    m_regroupés = 0;
    m_listeSansMel.clear();
    m_ordreSansMel.clear();
    m_outDirVerifie = false;
    m_vcardsPret = false;

    if (!QFileInfo::exists(m_p.source))
        return Issue(IssueRun::SourceDisparue);

    // From here on, the button is given back whichever way the run ends.
    const auto rendreBouton = qScopeGuard([this] { m_hote.ActiverBouton(true); });
    std::optional<Occupation> occupation;
    try {
        m_lignes = ChargerLignes(m_p.source);
        occupation.emplace(m_hote);
        Ecrire();
        occupation.reset();

        BilanRun bilan{IssueRun::AucunContact, m_trouvés, m_sansMél, m_regroupés,
                       std::move(m_listeSansMel)};
        m_listeSansMel.clear();
        if (m_trouvés == 0) {
            m_hote.Message(MessageAucunContact());
        } else {
            m_hote.Bilan(MessageBilan(m_trouvés, m_sansMél, m_p.garderSansMél, m_regroupés),
                         bilan.sansMél);
            if (!m_p.garderSansMél && m_trouvés == m_sansMél)
                m_hote.Message(MessageMelsInfructueux());
            bilan.issue = IssueRun::Terminee;
        }
        m_lignes = Lignes();
        return bilan;
    } catch (...) {
        // A book not published stays as it was before the run.
        m_carnet.reset();
        m_lignes = Lignes();
        occupation.reset();
        throw Erreur(MessageEchecRun(m_p.source));
    }
}

void Conversion::Ecrire() {
    // one book per class means nothing for responsables: nothing is written
    if (m_type == TypeExtraction::ExtractionResponsables && m_p.parClasse)
        return;
    // the per-class option plays no part for pupils not distributed
    const bool parClasse = m_type == TypeExtraction::ElevesRepartis && m_p.parClasse;
    std::optional<Aiguillage> aiguillage;
    if (parClasse)
        aiguillage.emplace(m_lignes, m_p.source, m_etat.extension, m_etat.séparateur);
    // merged contacts are counted once all are known
    if (m_format == FormatCarnet::VCard && !m_p.regrouper)
        Inventorier(aiguillage ? &*aiguillage : nullptr);

    if (parClasse) {
        BrancheParClasse(m_p, *aiguillage, m_etat.outDir, m_horloge,
                         [&](const std::vector<Carnet*>& carnets) {
                             EcrireRangees(carnets, &*aiguillage, false);
                         });
    } else if (m_type == TypeExtraction::ElevesNonRepartis) {
        CarnetUnique(true, QStringLiteral("Liste N+1"));
    } else {
        CarnetUnique(false, QStringLiteral("Responsables"));
    }
    m_lignes = Lignes();
}

namespace {

// The card's name is made safe: a name can no longer leave the folder or fail the run on
// a character the file system refuses.
QString NomDeCarte(const TParent& contact) {
    return NomDeFichierSur(contact.nom + QLatin1Char(' ') + contact.prénom) +
           QStringLiteral(".vcf");
}

// The rows a thread writes at a time, and what came of them.
constexpr qsizetype LignesParLot = 4096;

std::atomic<int> g_filsMaximum{0};

struct Lot {
    qsizetype debut = 0;
    qsizetype fin = 0;
    std::vector<std::unique_ptr<Feuillet>> feuillets; // one per book, made when needed
    qint32 trouvés = 0;
    qint32 sansMél = 0;
    bool ecrit = false;                   // a contact of the lot is written
    std::vector<TParent> contactsSansMél; // in the order met
    std::exception_ptr erreur;
};

// The sink of a lot: the run's own counting and choice, entries into the lot's leaves.
class PuitsLot : public PuitsContacts {
public:
    PuitsLot(Lot& lot, const ParametresRun& parametres, const Horloge& horloge)
        : m_lot(lot), m_p(parametres), m_horloge(horloge) {}
    void designer(qsizetype livre, qsizetype nombreDeLivres) {
        if (m_lot.feuillets.empty())
            m_lot.feuillets.resize(size_t(nombreDeLivres));
        auto& feuillet = m_lot.feuillets[size_t(livre)];
        if (!feuillet)
            feuillet = std::make_unique<Feuillet>(EncodageFinal(m_p.encodage), m_p.listeDiffusion);
        m_courant = feuillet.get();
    }
    void EnregistrerContact(const TParent& contact) override {
        if (m_p.listeSansMel && contact.mél.isEmpty())
            m_lot.contactsSansMél.push_back(contact);
        if (CompterContact(contact, m_p.garderSansMél, m_lot.trouvés, m_lot.sansMél)) {
            m_lot.ecrit = true;
            EcrireFicheLDIF(*m_courant, contact, m_p.fiche, m_horloge);
        }
    }

private:
    Lot& m_lot;
    const ParametresRun& m_p;
    const Horloge& m_horloge;
    Feuillet* m_courant = nullptr;
};

} // namespace

void DefinirFilsMaximum(int nombre) {
    g_filsMaximum.store(nombre);
}

bool CompterContact(const TParent& contact, bool garderSansMél, qint32& trouvés, qint32& sansMél) {
    // 32-bit counters, which wrap as the run's always have
    trouvés = qint32(quint32(trouvés) + 1u);
    if (!contact.mél.isEmpty())
        return true;
    sansMél = qint32(quint32(sansMél) + 1u);
    return garderSansMél;
}

void Conversion::EcrireRangees(const std::vector<Carnet*>& carnets, Aiguillage* aiguillage,
                               bool avecSuites) {
    if (m_p.regrouper) {
        EcrireRegroupes(carnets, aiguillage, avecSuites);
        return;
    }
    const int maximum = g_filsMaximum.load();
    const qsizetype nombreDeFils = qMax(1, maximum > 0 ? maximum : QThread::idealThreadCount());
    // Cards are files of their own, written as their contacts are met: one thread. So are
    // small files, which threads would only slow down.
    if (m_format != FormatCarnet::Ldif || nombreDeFils < 2 || m_lignes.size() < 2 * LignesParLot) {
        Parcourir(aiguillage, avecSuites,
                  [&](qsizetype livre) { DesignerCarnet(*carnets[size_t(livre)]); });
        return;
    }

    // Lots of rows written side by side, each into leaves of its own, then added to the
    // books in file order: the books, their lists and the counts are those of one thread.
    // A lot starts on a line that holds the separator, so that no continuation line is cut
    // from its row.
    std::vector<std::pair<qsizetype, qsizetype>> bornes;
    for (qsizetype debut = 1; debut < m_lignes.size();) {
        qsizetype fin = qMin(debut + LignesParLot, m_lignes.size());
        while (avecSuites && fin < m_lignes.size() && !m_lignes[fin].contains(m_etat.séparateur))
            ++fin;
        bornes.emplace_back(debut, fin);
        debut = fin;
    }
    // each thread routes rows with a router of its own
    std::vector<std::optional<Aiguillage>> routeurs;
    routeurs.resize(size_t(nombreDeFils));
    const qsizetype parVague = 2 * nombreDeFils;
    // kept from one wave to the next, so that their leaves keep their memory
    std::vector<Lot> lots(static_cast<size_t>(parVague));
    for (size_t premier = 0; premier < bornes.size(); premier += size_t(parVague)) {
        const size_t nombre = qMin(size_t(parVague), bornes.size() - premier);
        for (size_t k = 0; k < nombre; ++k) {
            Lot& lot = lots[k];
            std::tie(lot.debut, lot.fin) = bornes[premier + k];
            lot.trouvés = lot.sansMél = 0;
            lot.ecrit = false;
            lot.contactsSansMél.clear();
            lot.erreur = nullptr;
        }
        std::atomic<size_t> suivant{0};
        const auto travailler = [&](size_t fil) {
            Aiguillage* routeur = nullptr;
            if (aiguillage) {
                if (!routeurs[fil])
                    routeurs[fil].emplace(*aiguillage);
                routeur = &*routeurs[fil];
            }
            for (size_t k; (k = suivant++) < nombre;) {
                Lot& lot = lots[k];
                PuitsLot puits(lot, m_p, m_horloge);
                try {
                    PourChaqueRangee(
                        m_lignes, m_etat.séparateur, avecSuites,
                        [&](const Rangee& champs) {
                            const qsizetype livre = routeur ? routeur->livre(champs) : 0;
                            if (livre < 0)
                                return;
                            puits.designer(livre, qsizetype(carnets.size()));
                            TraiterLigne(m_type, champs, puits);
                        },
                        lot.debut, lot.fin);
                } catch (...) {
                    lot.erreur = std::current_exception();
                }
            }
        };
        std::vector<std::thread> fils;
        for (qsizetype f = 1; f < nombreDeFils; ++f)
            fils.emplace_back(travailler, size_t(f));
        travailler(0);
        for (std::thread& f : fils)
            f.join();

        for (size_t k = 0; k < nombre; ++k) {
            Lot& lot = lots[k];
            if (lot.ecrit)
                VerifierOutDir();
            m_trouvés = qint32(quint32(m_trouvés) + quint32(lot.trouvés));
            m_sansMél = qint32(quint32(m_sansMél) + quint32(lot.sansMél));
            std::move(lot.contactsSansMél.begin(), lot.contactsSansMél.end(),
                      std::back_inserter(m_listeSansMel));
            for (size_t livre = 0; livre < lot.feuillets.size(); ++livre)
                if (lot.feuillets[livre])
                    carnets[livre]->ajouter(*lot.feuillets[livre]);
            if (lot.erreur)
                std::rethrow_exception(lot.erreur);
            m_hote.Avancement(lot.fin - 1, m_lignes.size() - 1);
        }
    }
}

void Conversion::EcrireRegroupes(const std::vector<Carnet*>& carnets, Aiguillage* aiguillage,
                                 bool avecSuites) {
    std::vector<Regroupement> groupes(carnets.size());
    m_groupes = &groupes;
    const auto fin = qScopeGuard([this] { m_groupes = nullptr; });
    Parcourir(aiguillage, avecSuites, [this](qsizetype livre) { m_livre = livre; });

    for (const auto& [livre, indice] : m_ordreSansMel)
        m_listeSansMel.push_back(groupes[size_t(livre)].contacts()[size_t(indice)]);
    const auto garde = [this](const TParent& c) { return !c.mél.isEmpty() || m_p.garderSansMél; };
    // each card once, with the contact written last
    m_cartesRestantes.clear();
    if (m_format == FormatCarnet::VCard)
        for (const Regroupement& groupe : groupes)
            for (const TParent& contact : groupe.contacts())
                if (garde(contact))
                    ++m_cartesRestantes[NomDeCarte(contact)];
    for (size_t livre = 0; livre < groupes.size(); ++livre) {
        DesignerCarnet(*carnets[livre]);
        for (const TParent& contact : groupes[livre].contacts())
            if (garde(contact))
                EcrireContact(contact);
    }
}

void Conversion::Parcourir(Aiguillage* aiguillage, bool avecSuites,
                           const std::function<void(qsizetype)>& livreDeLaRangee) {
    const qsizetype total = m_lignes.size() - 1;
    PourChaqueRangee(m_lignes, m_etat.séparateur, avecSuites,
                     [&](const Rangee& champs, qsizetype ligne) {
                         if (ligne % LignesParLot == 0)
                             m_hote.Avancement(ligne, total);
                         const qsizetype livre = aiguillage ? aiguillage->livre(champs) : 0;
                         if (livre < 0)
                             return;
                         livreDeLaRangee(livre);
                         TraiterLigne(m_type, champs, *this);
                     });
    m_hote.Avancement(total, total);
}

void Conversion::VerifierOutDir() {
    // Looked at before the first written contact of the run, LDIF runs included.
    if (m_outDirVerifie)
        return;
    if (m_etat.outDir.isEmpty() || !QFileInfo(m_etat.outDir).isDir())
        m_etat.outDir = QDir::toNativeSeparators(QDir::currentPath());
    m_outDirVerifie = true;
}

void Conversion::Inventorier(Aiguillage* aiguillage) {
    m_cartesRestantes.clear();
    m_inventaire = true;
    const auto fin = qScopeGuard([this] { m_inventaire = false; });
    const bool avecSuites = !aiguillage && m_type == TypeExtraction::ElevesNonRepartis;
    try {
        PourChaqueRangee(m_lignes, m_etat.séparateur, avecSuites, [&](const Rangee& champs) {
            if (aiguillage && aiguillage->livre(champs) < 0)
                return;
            TraiterLigne(m_type, champs, *this);
        });
    } catch (...) {
        // The writing meets the same failure at the same row, and reports it.
    }
}

void Conversion::CarnetUnique(bool avecSuites, const QString& nomListe) {
    SauvegarderCarnet(m_p.destination, m_p.copie, m_horloge);
    m_carnet.emplace(m_p.destination, EncodageFinal(m_p.encodage),
                     m_p.listeDiffusion ? std::optional<QString>(nomListe) : std::nullopt);
    EcrireRangees({&*m_carnet}, nullptr, avecSuites);
    m_carnet->publier();
    m_carnet.reset();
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

void Conversion::DesignerCarnet(Carnet& carnet) {
    m_carnetCourant = &carnet;
}

void Conversion::EnregistrerContact(const TParent& contact) {
    const bool sansMél = contact.mél.isEmpty();
    if (m_inventaire) {
        if (!sansMél || m_p.garderSansMél)
            ++m_cartesRestantes[NomDeCarte(contact)];
        return;
    }
    const bool garde = CompterContact(contact, m_p.garderSansMél, m_trouvés, m_sansMél);
    if (m_groupes) {
        qsizetype indice = 0;
        if ((*m_groupes)[size_t(m_livre)].ajouter(contact, indice)) {
            if (garde)
                m_regroupés = qint32(quint32(m_regroupés) + 1u);
        } else if (sansMél && m_p.listeSansMel) {
            m_ordreSansMel.emplace_back(m_livre, indice);
        }
        return;
    }
    if (sansMél && m_p.listeSansMel)
        m_listeSansMel.push_back(contact);
    if (garde)
        EcrireContact(contact);
}

void Conversion::EcrireContact(const TParent& contact) {
    VerifierOutDir();
    Carnet& carnet = *m_carnetCourant;
    if (m_format == FormatCarnet::Ldif) {
        EcrireFicheLDIF(carnet, contact, m_p.fiche, m_horloge);
    } else {
        EcrireFicheVCF(carnet, contact, m_p.fiche);
        const QString dossier = DossierVCards();
        // Written once, when the name is met for the last time: a card of the same
        // name met later would replace it.
        const QString nom = NomDeCarte(contact);
        const auto restantes = m_cartesRestantes.find(nom);
        if (restantes == m_cartesRestantes.end() || --*restantes <= 0) {
            EcrivainLignes carte(Encodage::Ansi);
            EcrireFicheVCF(carte, contact, m_p.fiche);
            EcrireFichier(JoindreChemin(dossier, nom), carte.octets());
        }
    }
}

BilanRun LancerConversion(const ParametresRun& parametres, EtatRun& etat, HoteRun& hote,
                          const Horloge& horloge) {
    Conversion run(parametres, etat, hote, horloge);
    return run.Executer();
}

} // namespace onde
