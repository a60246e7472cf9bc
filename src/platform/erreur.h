#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace onde {

// Every failure of the program is raised as an Erreur carrying a French message
// meant for the user.
class Erreur : public std::exception {
public:
    explicit Erreur(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Reading past the end of a list: "Index de liste hors limites (%d)".
class ErreurIndex : public Erreur {
public:
    explicit ErreurIndex(qsizetype index);
};

// A file that cannot be opened, read, created or written.
class ErreurFichier : public Erreur {
public:
    using Erreur::Erreur;

    // The usual failures, each naming the file in its native form.
    static ErreurFichier Ouverture(const QString& chemin);
    static ErreurFichier Lecture(const QString& chemin);
    static ErreurFichier Creation(const QString& chemin);
    static ErreurFichier Ecriture(const QString& chemin);
};

// The text of the application's default error box: a full stop is added when
// the message's last character comes after "." in code order.
QString TexteBoiteErreur(const QString& message);

} // namespace onde
