#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>

namespace onde::essai {

// A free TCP port on the loopback, as far as one can tell.
quint16 PortLibre();

// Whether Debian's Radicale is there to be started (scripts/setup.sh installs it).
bool RadicalePresent();

// A Radicale of the test's own on a free loopback port, its storage in `dossier`, one user,
// paul, password "secret"; over TLS when asked, with cert.pem and cle.pem of `dossier`.
// Stopped when destroyed.
class Radicale {
public:
    explicit Radicale(const QString& dossier, bool tls = false);
    ~Radicale();
    Radicale(const Radicale&) = delete;
    Radicale& operator=(const Radicale&) = delete;

    bool pret() const { return m_processus.state() == QProcess::Running; }
    QUrl url(const QString& chemin, const char* schema = "http") const;

private:
    quint16 m_port;
    QProcess m_processus;
};

} // namespace onde::essai
