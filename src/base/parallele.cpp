// SPDX-FileCopyrightText: 2026 The mots developers
// SPDX-License-Identifier: MIT
#include "base/parallele.h"

#include "base/budget.h"
#include "base/memoire.h"
#include "base/tableaux.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{

#ifdef Q_OS_LINUX
// The threads that run under the real user `uid`, all processes together: what the user's
// limit on processes counts. Read from each process's status; -1 where /proc cannot be read.
qint64 filsDeLUtilisateur(uid_t uid)
{
    DIR *const dossier = opendir("/proc");
    if (!dossier)
        return -1;
    qint64 fils = 0;
    char chemin[300];
    char texte[4096];
    while (const dirent *entree = readdir(dossier)) {
        if (entree->d_name[0] < '1' || entree->d_name[0] > '9')
            continue;
        std::snprintf(chemin, sizeof chemin, "/proc/%s/status", entree->d_name);
        const int fd = ::open(chemin, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // a process that ended meanwhile
        const ssize_t n = ::read(fd, texte, sizeof texte - 1);
        ::close(fd);
        if (n <= 0)
            continue;
        texte[n] = '\0';
        const char *const ligneUid = std::strstr(texte, "\nUid:");
        const char *const ligneFils = std::strstr(texte, "\nThreads:");
        if (!ligneUid || !ligneFils || uid_t(std::strtoul(ligneUid + 5, nullptr, 10)) != uid)
            continue;
        fils += std::strtol(ligneFils + 9, nullptr, 10);
    }
    closedir(dossier);
    return fils;
}
#endif

} // namespace

int filsPermis()
{
#ifdef Q_OS_LINUX
    // The limit does not hold for the superuser.
    rlimit limite{};
    if (getrlimit(RLIMIT_NPROC, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY ||
        ::geteuid() == 0)
        return std::numeric_limits<int>::max();
    const qint64 utilises = filsDeLUtilisateur(::getuid());
    if (utilises < 0)
        return std::numeric_limits<int>::max();
    const qint64 place =
        qint64(std::min<rlim_t>(limite.rlim_cur, rlim_t(1) << 40)) - utilises - kReserveFilsDeQt;
    return int(std::clamp<qint64>(place, 0, std::numeric_limits<int>::max()));
#else
    return std::numeric_limits<int>::max();
#endif
}

namespace
{

// Threads kept between calls, so that a call does not pay for starting threads. The team is
// the program's own, not Qt's global pool: a thread that the system cannot start is seen here
// (the task then goes to no thread, and the caller does its work), and nothing waits for the
// team when the program ends. A thread left without work for kAttente ends. Its stack is of
// kPileFil bytes, counted with the memory that the program takes (base/budget.h); no thread
// starts past the user's limit on threads, less what Qt keeps (filsPermis()).
class Equipe
{
public:
    static Equipe &instance()
    {
        static Equipe *const equipe = new Equipe; // never destroyed: its threads may outlive main
        return *equipe;
    }

    // Hands the task to up to `fois` threads: waiting ones first, then new ones. Returns how
    // many took it.
    int confier(const std::function<void()> &tache, int fois)
    {
        std::unique_lock garde(m_verrou);
        const qsizetype libres = m_libres - qsizetype(m_file.size()); // threads without a task
        int enFile = 0;                                               // the tasks queued for them
        // However this ends, the threads are woken for the tasks queued, all at once where most
        // of them have one: woken one by one, each could take the caller's processor in turn,
        // and the caller would start on its own share of the work late.
        const auto reveiller = qScopeGuard([&] {
            garde.unlock();
            if (2 * qsizetype(enFile) > libres) {
                m_travail.notify_all();
            } else {
                for (int i = 0; i < enFile; ++i)
                    m_travail.notify_one();
            }
        });
        for (; enFile < fois && m_libres > qsizetype(m_file.size()); ++enFile)
            m_file.push_back(tache);
        int confiees = enFile;
        // New threads, as many as the user's limit leaves room for.
        while (confiees < fois && placeSousLaLimite() > 0 && lancer(tache)) {
            --m_place;
            ++confiees;
        }
        return confiees;
    }

private:
    // Long enough for the steps of one analysis and the fill of its tables to find the threads
    // of the ones before; short enough that the threads, their stacks and their place under
    // the user's limit on threads are not held long past it.
    static constexpr auto kAttente = std::chrono::seconds(3);
    // Never more than this many threads, whatever the calls ask for at once.
    static constexpr qsizetype kMaximum = 256;
    // What the process's limits must leave for a thread to start, besides its stack.
    static constexpr qint64 kPlaceAvantUnFil = qint64(32) << 20;

    // The threads that may still start under the user's limit, under m_verrou: counted anew at
    // most once a second (it reads every process's status), less those started since.
    int placeSousLaLimite()
    {
        if (!m_placeLue.isValid() || m_placeLue.hasExpired(1000)) {
            m_place = filsPermis();
            m_placeLue.start();
        }
        return m_place;
    }

    // Starts a new thread for the task, under m_verrou; false when the system gave none.
    bool lancer(std::function<void()> tache)
    {
        if (m_vivants >= kMaximum)
            return false;
        // The threads that ended are waited for (they have) and forgotten.
        m_fils.erase(std::remove_if(m_fils.begin(), m_fils.end(),
                                    [](const std::unique_ptr<QThread> &f) {
                                        return f->isFinished() && f->wait();
                                    }),
                     m_fils.end());
        // A thread that starts takes memory that no account sees (Qt's own for it, the C
        // library's), and where that fails some of it ends the process: none starts where the
        // process's limits leave little room.
        if (resteSousLesLimitesDuProcessus() < kPlaceAvantUnFil)
            return false;
        // What may run out of memory comes first, while nothing has changed; the thread's
        // stack is counted with the memory the program takes.
        try {
            compteMemoire::prendre(kPileFil);
        } catch (const std::bad_alloc &) {
            return false;
        }
        auto rendrePile = qScopeGuard([] { compteMemoire::rendre(kPileFil); });
        std::unique_ptr<QThread> fil(QThread::create([this] { travailler(); }));
        fil->setStackSize(kPileFil);
        m_fils.reserve(m_fils.size() + 1);
        m_file.push_back(std::move(tache));
        ++m_vivants;
        ++m_libres;
        fil->start();
        if (!fil->isRunning() && !fil->isFinished()) {
            // The system gave no thread: the task goes back.
            --m_vivants;
            --m_libres;
            m_file.pop_back();
            return false;
        }
        rendrePile.dismiss(); // given back as the thread ends
        m_fils.push_back(std::move(fil));
        return true;
    }

    void travailler()
    {
        std::unique_lock garde(m_verrou);
        for (;;) {
            if (!m_travail.wait_for(garde, kAttente, [this] { return !m_file.empty(); })) {
                --m_libres;
                --m_vivants;
                compteMemoire::rendre(kPileFil);
                return;
            }
            std::function<void()> tache = std::move(m_file.front());
            m_file.pop_front();
            --m_libres;
            garde.unlock();
            tache(); // a task throws nothing
            tache = nullptr;
            garde.lock();
            ++m_libres;
        }
    }

    std::mutex m_verrou;
    std::condition_variable m_travail;
    std::deque<std::function<void()>> m_file; // tasks not taken yet
    qsizetype m_libres = 0;                   // threads waiting for a task, or about to
    qsizetype m_vivants = 0;
    std::vector<std::unique_ptr<QThread>> m_fils;
    QElapsedTimer m_placeLue;
    int m_place = 0;
};

int filsPour(int fils)
{
    return fils > 0 ? fils : std::max(1, QThread::idealThreadCount());
}

// What the threads of one call share. A helper may start only after the call has returned (the
// team was busy): it then finds the work closed, and leaves without touching the task.
struct Partage {
    const std::function<void(int)> *tache;
    int nombre;
    std::atomic<int> prochaine{0};
    std::mutex verrou;
    std::condition_variable fin;
    int actifs = 0;     // helpers inside the work
    bool close = false; // the call has returned, or is about to
    std::exception_ptr echec;

    std::vector<char> faites; // for enParalleleEnOrdre: the slices that have ended

    // Does one slice; false once none is left to take.
    bool prendre()
    {
        const int i = prochaine.fetch_add(1, std::memory_order_relaxed);
        if (i >= nombre)
            return false;
        try {
            (*tache)(i);
        } catch (...) {
            arreter(std::current_exception());
            return false;
        }
        if (!faites.empty()) {
            const std::lock_guard garde(verrou);
            faites[size_t(i)] = 1;
            fin.notify_all();
        }
        return true;
    }
    // Takes slices until none is left.
    void travailler()
    {
        while (prendre()) {
        }
    }
    void arreter(std::exception_ptr e)
    {
        const std::lock_guard garde(verrou);
        if (!echec)
            echec = std::move(e);
        prochaine.store(nombre, std::memory_order_relaxed);
        fin.notify_all();
    }

    // Hands the work to up to `aides` threads of the team; where the system gives fewer, the
    // caller does the rest.
    static void lancer(const std::shared_ptr<Partage> &partage, int aides)
    {
        Equipe::instance().confier(
            [partage] {
                {
                    const std::lock_guard garde(partage->verrou);
                    if (partage->close)
                        return;
                    ++partage->actifs;
                }
                partage->travailler();
                const std::lock_guard garde(partage->verrou);
                if (--partage->actifs == 0)
                    partage->fin.notify_all();
            },
            aides);
    }
    // The failure, taken out: a helper may let the work go after the caller has left, and the
    // exception goes with the caller, not with the work.
    std::exception_ptr prendreEchec()
    {
        const std::lock_guard garde(verrou);
        return std::exchange(echec, nullptr);
    }
    // Waits for the helpers that took part, and closes the work to those that come later.
    void clore()
    {
        prochaine.store(nombre, std::memory_order_relaxed);
        std::unique_lock garde(verrou);
        fin.wait(garde, [&] { return actifs == 0; });
        close = true;
    }
};

} // namespace

// What the tasks share with the handle. A task that starts once the handle has gone (the team
// was slow to take it) finds the tasks closed, and leaves without running.
struct TachesSimultanees::Etat {
    std::function<void(int)> tache;
    std::mutex verrou;
    std::condition_variable fin;
    int entrees = 0; // the tasks that started, and the number of the next one
    int finies = 0;
    bool close = false;
};

TachesSimultanees::TachesSimultanees(std::function<void(int)> tache)
    : m_etat(std::make_shared<Etat>())
{
    m_etat->tache = std::move(tache);
}

TachesSimultanees::~TachesSimultanees()
{
    std::unique_lock garde(m_etat->verrou);
    m_etat->close = true;
    m_etat->fin.wait(garde, [this] { return m_etat->finies == m_etat->entrees; });
    // What the task holds goes with the handle, not with the last thread of the team to let go
    // of the tasks.
    m_etat->tache = nullptr;
}

int TachesSimultanees::lancer(int nombre)
{
    Q_ASSERT(m_demarrees == 0);
    if (nombre <= 0)
        return 0;
    // The team hands each task to a thread without one, waiting or new: they all run at once.
    m_demarrees = Equipe::instance().confier(
        [etat = m_etat] {
            int numero;
            {
                const std::lock_guard garde(etat->verrou);
                if (etat->close)
                    return;
                numero = etat->entrees++;
            }
            etat->tache(numero);
            const std::lock_guard garde(etat->verrou);
            ++etat->finies;
            etat->fin.notify_all();
        },
        nombre);
    return m_demarrees;
}

void TachesSimultanees::attendre(std::chrono::milliseconds periode,
                                 const std::function<void()> &entre)
{
    std::unique_lock garde(m_etat->verrou);
    while (
        !m_etat->fin.wait_for(garde, periode, [this] { return m_etat->finies == m_demarrees; })) {
        garde.unlock();
        entre();
        garde.lock();
    }
}

int tranchesPour(qint64 elements, qint64 parTranche, int fils)
{
    const qint64 possibles = elements / std::max<qint64>(1, parTranche);
    return int(std::clamp<qint64>(possibles, 1, filsPour(fils)));
}

void enParallele(int nombre, int fils, const std::function<void(int)> &tache)
{
    if (nombre <= 0)
        return;
    const int aides = std::min(filsPour(fils), nombre) - 1;
    if (aides == 0) {
        for (int i = 0; i < nombre; ++i)
            tache(i);
        return;
    }
    const auto partage = std::make_shared<Partage>();
    partage->tache = &tache;
    partage->nombre = nombre;
    {
        // However this thread leaves (memory may run out while the helpers start), the
        // helpers have ended their slices before.
        const auto clore = qScopeGuard([&partage] { partage->clore(); });
        Partage::lancer(partage, aides);
        partage->travailler();
    }
    if (std::exception_ptr echec = partage->prendreEchec())
        std::rethrow_exception(echec);
}

void enParalleleEnOrdre(int nombre, int fils, const std::function<void(int)> &tache,
                        const std::function<void(int)> &consommer)
{
    if (nombre <= 0)
        return;
    const int aides = std::min(filsPour(fils), nombre) - 1;
    if (aides == 0) {
        for (int i = 0; i < nombre; ++i) {
            tache(i);
            consommer(i);
        }
        return;
    }
    const auto partage = std::make_shared<Partage>();
    partage->tache = &tache;
    partage->nombre = nombre;
    partage->faites.assign(size_t(nombre), 0);
    // However this thread leaves, the helpers have ended their slices before.
    auto clore = qScopeGuard([&partage] { partage->clore(); });
    Partage::lancer(partage, aides);
    for (int i = 0; i < nombre; ++i) {
        for (;;) {
            {
                std::unique_lock garde(partage->verrou);
                if (partage->echec)
                    break;
                if (partage->faites[size_t(i)])
                    break;
                // Slice i is being made elsewhere, and no other is left to take: wait for it.
                if (partage->prochaine.load(std::memory_order_relaxed) >= nombre) {
                    partage->fin.wait(garde,
                                      [&] { return partage->faites[size_t(i)] || partage->echec; });
                    break;
                }
            }
            partage->prendre();
        }
        {
            const std::lock_guard garde(partage->verrou);
            if (partage->echec)
                break;
        }
        consommer(i);
    }
    clore.dismiss();
    partage->clore();
    if (std::exception_ptr echec = partage->prendreEchec())
        std::rethrow_exception(echec);
}
