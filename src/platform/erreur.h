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
    // A message that stands for a deeper failure, kept as its `cause`.
    Erreur(QString message, QString cause);
    const QString& message() const noexcept { return m_message; }
    // What lies under the message: the deepest failure's own words, or the message itself.
    const QString& cause() const noexcept { return m_cause.isEmpty() ? m_message : m_cause; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_cause;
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
    // What a run undoes cannot be put back as it was.
    static ErreurFichier Retablissement(const QString& chemin);
};

// What the system said of the failure just met, in French ("le disque est plein"); empty
// when it is not one a user can act on.
QString RaisonSysteme();

// The text of the application's default error box: a full stop is added when
// the message's last character comes after "." in code order.
QString TexteBoiteErreur(const QString& message);

} // namespace onde
