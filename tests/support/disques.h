#pragma once
// What only a real disk shows, for the few tests that need one: a tiny file system that
// fills up, a read-only folder, an immutable file. Each needs root (as the tests run in
// CI) and says why when the system refuses.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace onde::essai {

// A tmpfs of `taille` ("64k") mounted on a fresh folder for the life of the object.
class PetitDisque {
public:
    explicit PetitDisque(const char* taille = "64k");
    ~PetitDisque();
    PetitDisque(const PetitDisque&) = delete;
    PetitDisque& operator=(const PetitDisque&) = delete;

    // False, with the reason in raison(), when the system refused the mount.
    bool monte() const { return m_monte; }
    const QString& raison() const { return m_raison; }
    QString dossier() const { return m_dossier.path(); }
    QString chemin(const QString& nom) const;

    // Fills what is left of it with one file.
    void remplir() const;
    // Makes it read-only; false when refused.
    bool lectureSeule() const;

private:
    QTemporaryDir m_dossier;
    QByteArray m_options;
    QString m_raison;
    bool m_monte = false;
};

// A folder made read-only by a read-only bind mount of itself.
class DossierLectureSeule {
public:
    explicit DossierLectureSeule(const QString& dossier);
    ~DossierLectureSeule();
    DossierLectureSeule(const DossierLectureSeule&) = delete;
    DossierLectureSeule& operator=(const DossierLectureSeule&) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_dossier;
    bool m_monte = false;
    bool m_ok = false;
};

// A file or folder made immutable (chattr +i): not even root may change it. Undone
// whatever the test's outcome, so that its temporary folder can go.
class Immuable {
public:
    explicit Immuable(const QString& chemin);
    ~Immuable();
    Immuable(const Immuable&) = delete;
    Immuable& operator=(const Immuable&) = delete;
    bool ok() const { return m_ok; }

private:
    bool changer(bool immuable);
    QByteArray m_chemin;
    bool m_ok = false;
};

} // namespace onde::essai
