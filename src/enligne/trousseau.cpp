#include "enligne/trousseau.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace onde {

namespace {

const QString service = QStringLiteral("Convertisseur ONDE");

// Long enough for a user to type the keyring's own password when it asks for it.
constexpr int attenteMaxMs = 120'000;

thread_local QString derniereErreur;

QString Cle(const QString& url, const QString& utilisateur) {
    return utilisateur + QLatin1Char('@') + url;
}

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

QString Message(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("Aucun trousseau du système n'est disponible (%1).")
            .arg(job.errorString());
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("Le trousseau du système a refusé l'accès au mot de passe.");
    default:
        return QStringLiteral("Le trousseau du système a répondu par une erreur : %1")
            .arg(job.errorString());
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

const QString pasDeReponse = QStringLiteral("Le trousseau du système n'a pas répondu à temps.");

} // namespace

std::optional<QString> LireMotDePasse(const QString& url, const QString& utilisateur) {
    derniereErreur.clear();
    JobTenu tenu(new QKeychain::ReadPasswordJob(service));
    tenu.job->setInsecureFallback(false);
    tenu.job->setKey(Cle(url, utilisateur));
    tenu.fini = Attendre(tenu.job);
    if (!tenu.fini) {
        derniereErreur = pasDeReponse;
        return std::nullopt;
    }
    if (tenu.job->error() == QKeychain::EntryNotFound)
        return std::nullopt;
    if (tenu.job->error() != QKeychain::NoError) {
        derniereErreur = Message(*tenu.job);
        return std::nullopt;
    }
    return tenu.job->textData();
}

bool MemoriserMotDePasse(const QString& url, const QString& utilisateur,
                         const QString& motDePasse) {
    derniereErreur.clear();
    JobTenu tenu(new QKeychain::WritePasswordJob(service));
    tenu.job->setInsecureFallback(false);
    tenu.job->setKey(Cle(url, utilisateur));
    tenu.job->setTextData(motDePasse);
    tenu.fini = Attendre(tenu.job);
    if (!tenu.fini) {
        derniereErreur = pasDeReponse;
        return false;
    }
    if (tenu.job->error() != QKeychain::NoError) {
        derniereErreur = Message(*tenu.job);
        return false;
    }
    return true;
}

void OublierMotDePasse(const QString& url, const QString& utilisateur) {
    derniereErreur.clear();
    JobTenu tenu(new QKeychain::DeletePasswordJob(service));
    tenu.job->setInsecureFallback(false);
    tenu.job->setKey(Cle(url, utilisateur));
    tenu.fini = Attendre(tenu.job);
    if (!tenu.fini)
        derniereErreur = pasDeReponse;
    else if (tenu.job->error() != QKeychain::NoError &&
             tenu.job->error() != QKeychain::EntryNotFound)
        derniereErreur = Message(*tenu.job);
}

QString ErreurTrousseau() {
    return derniereErreur;
}

} // namespace onde
