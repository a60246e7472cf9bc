#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

namespace onde::test {

// chattr +i makes a file or folder read-only even for root, as the tests run in CI.
// Undone whatever the test's outcome, so that its temporary folder can go.
class Immuable {
public:
    explicit Immuable(QString chemin) : m_chemin(std::move(chemin)) {
        m_pose = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_chemin}) == 0;
    }
    ~Immuable() {
        if (m_pose)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_chemin});
    }
    Immuable(const Immuable&) = delete;
    Immuable& operator=(const Immuable&) = delete;
    bool pose() const { return m_pose; }

private:
    QString m_chemin;
    bool m_pose = false;
};

// The whole file, or a marker that no real content equals.
inline QByteArray LireOctets(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<illisible>");
    return f.readAll();
}

} // namespace onde::test
