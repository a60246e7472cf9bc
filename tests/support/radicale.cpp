#include "radicale.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace onde::essai {

quint16 PortLibre() {
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

bool RadicalePresent() {
    return QFile::exists(u"/usr/bin/python3"_s) &&
           QProcess::execute(u"/usr/bin/python3"_s, {u"-c"_s, u"import radicale"_s}) == 0;
}

Radicale::Radicale(const QString& dossier, bool tls) : m_port(0) {
    QFile comptes(dossier + u"/comptes"_s);
    comptes.open(QIODevice::WriteOnly);
    comptes.write("paul:secret\n");
    comptes.close();
    m_processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // a test that dies takes its server with it: none is left holding the test's output
    m_processus.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // a free port may be taken by another program before the server listens on it: then
    // the server stops at once, and another port is tried
    for (int tentative = 0; tentative < 5; ++tentative) {
        m_port = PortLibre();
        QStringList arguments{u"-m"_s,
                              u"radicale"_s,
                              u"--config="_s,
                              u"--storage-filesystem-folder="_s + dossier + u"/stock"_s,
                              u"--server-hosts=127.0.0.1:%1"_s.arg(m_port),
                              u"--auth-type=htpasswd"_s,
                              u"--auth-htpasswd-filename="_s + dossier + u"/comptes"_s,
                              u"--auth-htpasswd-encryption=plain"_s,
                              u"--logging-level=error"_s};
        if (tls)
            arguments << u"--server-ssl"_s << u"--server-certificate="_s + dossier + u"/cert.pem"_s
                      << u"--server-key="_s + dossier + u"/cle.pem"_s;
        m_processus.start(u"/usr/bin/python3"_s, arguments);
        m_processus.waitForStarted();
        // ready once it accepts a connection; a bounded wait
        for (int essai = 0; essai < 200 && m_processus.state() == QProcess::Running; ++essai) {
            QTcpSocket prise;
            prise.connectToHost(QHostAddress::LocalHost, m_port);
            if (prise.waitForConnected(100) && m_processus.state() == QProcess::Running)
                return;
            QThread::msleep(50);
        }
        m_processus.waitForFinished(10000);
    }
}

Radicale::~Radicale() {
    m_processus.terminate();
    if (!m_processus.waitForFinished(10000))
        m_processus.kill();
    m_processus.waitForFinished(10000);
}

QUrl Radicale::url(const QString& chemin, const char* schema) const {
    return QUrl(u"%1://127.0.0.1:%2%3"_s.arg(QLatin1String(schema)).arg(m_port).arg(chemin));
}

} // namespace onde::essai
