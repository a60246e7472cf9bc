#include "enligne/trousseau.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace onde {

namespace {

const QString service = QStringLiteral("Convertisseur ONDE");

// Long enough for a user to type the keyring's own password when it asks for it.
constexpr int attenteMaxMs = 120'000;

thread_local QString derniereErreur;

// Runs a job to its end in a local event loop: QtKeychain only answers through signals.
// False when the keyring did not answer in time (the job is then left to end on its own).
bool Attendre(QKeychain::Job* job) {
    bool fini = false;
    QEventLoop boucle;
    QObject::connect(job, &QKeychain::Job::finished, &boucle, [&] {
        fini = true;
        boucle.quit();
    });
    QTimer::singleShot(attenteMaxMs, &boucle, &QEventLoop::quit);
    job->start();
    // a job may end inside start(), before the loop runs
    if (!fini)
        boucle.exec();
    return fini;
}

// The keyring's own words (often English, from the system) never reach the user.
QString Message(const QKeychain::Job& job) {
    const QString debut = QStringLiteral("Le trousseau du système est indisponible : ");
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        return debut + QStringLiteral("aucun service de mots de passe ne répond sur cet "
                                      "ordinateur.");
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return debut + QStringLiteral("il a refusé l'accès au mot de passe.");
    default:
        return debut + QStringLiteral("il a répondu par une erreur.");
    }
}

// Owns a job that may outlive the wait: then it deletes itself once it ends.
template <typename Job> struct JobTenu {
    Job* job;
    bool fini = false;
    explicit JobTenu(Job* j) : job(j) { job->setAutoDelete(false); }
    ~JobTenu() {
        if (fini)
            delete job;
        else
            job->setAutoDelete(true);
    }
};

const QString pasDeReponse =
    QStringLiteral("Le trousseau du système est indisponible : il n'a pas répondu à temps.");

// What a call to the keyring gave: the password read, or why it failed.
struct Reponse {
    std::optional<QString> motDePasse;
    QString erreur;
};

// Every call goes to one thread of the keyring's own, with an event loop that never stops:
// QtKeychain hands the end of each job to one object of its own, made on the thread of
// the first call and never moved, so that a call from another thread, or once that thread
// is gone, would wait for an answer that never comes. The thread lives as long as the
// program, idle between calls.
QObject* FilDuTrousseau() {
    static QObject* const ici = [] {
        auto* fil = new QThread;
        fil->setObjectName(QStringLiteral("Trousseau"));
        auto* objet = new QObject;
        objet->moveToThread(fil);
        fil->start();
        return objet;
    }();
    return ici;
}

template <typename Appel> Reponse SurLeFilDuTrousseau(Appel appel) {
    QObject* const ici = FilDuTrousseau();
    Reponse reponse;
    if (QThread::currentThread() == ici->thread())
        reponse = appel();
    else
        QMetaObject::invokeMethod(
            ici, [&] { reponse = appel(); }, Qt::BlockingQueuedConnection);
    derniereErreur = reponse.erreur;
    return reponse;
}

Reponse Lire(const QString& cle) {
    JobTenu tenu(new QKeychain::ReadPasswordJob(service));
    tenu.job->setInsecureFallback(false);
    tenu.job->setKey(cle);
    tenu.fini = Attendre(tenu.job);
    if (!tenu.fini)
        return {std::nullopt, pasDeReponse};
    if (tenu.job->error() == QKeychain::EntryNotFound)
        return {};
    if (tenu.job->error() != QKeychain::NoError)
        return {std::nullopt, Message(*tenu.job)};
    return {tenu.job->textData(), {}};
}

Reponse Ecrire(const QString& cle, const QString& motDePasse) {
    JobTenu tenu(new QKeychain::WritePasswordJob(service));
    tenu.job->setInsecureFallback(false);
    tenu.job->setKey(cle);
    tenu.job->setTextData(motDePasse);
    tenu.fini = Attendre(tenu.job);
    if (!tenu.fini)
        return {std::nullopt, pasDeReponse};
    if (tenu.job->error() != QKeychain::NoError)
        return {std::nullopt, Message(*tenu.job)};
    return {};
}

Reponse Effacer(const QString& cle) {
    JobTenu tenu(new QKeychain::DeletePasswordJob(service));
    tenu.job->setInsecureFallback(false);
    tenu.job->setKey(cle);
    tenu.fini = Attendre(tenu.job);
    if (!tenu.fini)
        return {std::nullopt, pasDeReponse};
    if (tenu.job->error() != QKeychain::NoError && tenu.job->error() != QKeychain::EntryNotFound)
        return {std::nullopt, Message(*tenu.job)};
    return {};
}

} // namespace

QString CleTrousseau(const QUrl& adresse, const QString& utilisateur) {
    QUrl serveur;
    const QString schema = adresse.scheme().toLower();
    serveur.setScheme(schema);
    serveur.setHost(adresse.host().toLower());
    serveur.setPort(adresse.port(schema == u"https" ? 443 : 80));
    return utilisateur + QLatin1Char('@') + serveur.toString();
}

std::optional<QString> LireMotDePasse(const QUrl& adresse, const QString& utilisateur) {
    const QString cle = CleTrousseau(adresse, utilisateur);
    return SurLeFilDuTrousseau([&] { return Lire(cle); }).motDePasse;
}

bool MemoriserMotDePasse(const QUrl& adresse, const QString& utilisateur,
                         const QString& motDePasse) {
    const QString cle = CleTrousseau(adresse, utilisateur);
    return SurLeFilDuTrousseau([&] { return Ecrire(cle, motDePasse); }).erreur.isEmpty();
}

void OublierMotDePasse(const QUrl& adresse, const QString& utilisateur) {
    const QString cle = CleTrousseau(adresse, utilisateur);
    SurLeFilDuTrousseau([&] { return Effacer(cle); });
}

QString ErreurTrousseau() {
    return derniereErreur;
}

} // namespace onde
