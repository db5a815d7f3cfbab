// GroupCommit: each entry runs once, submit() returns only after the batch holding the entry
// has run, and entries that arrive while a batch runs go together into the next one.

#include "groupcommit.h"

#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {
// Tests GroupCommit with Entry records that count how often a batch callback has run them. One
// test parks the first batch inside its callback until eight more submitters are all counted by
// waiting(), then checks that those eight ran together as a single second batch. The other has
// eight threads submit 300 entries each and checks that each entry ran exactly once, that each
// submit() saw its own run before returning, and that nothing is left waiting. The helper
// eventually() polls shared state so a hang fails after five seconds instead of blocking.
struct Entry
{
    int number = 0;
    // Atomic because the thread that runs a batch can differ from the thread that reads the count
    // after submit() returns.
    std::atomic<int> runs{0};
};

// Polls `done` for up to five seconds.
template <typename Condition> bool eventually(Condition done)
{
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace

class TestGroupCommit : public QObject
{
    Q_OBJECT

private slots:
    void arrivalsDuringABatchShareTheNext();
    void everyEntryRunsOnceBeforeItsSubmitReturns();
};

void TestGroupCommit::arrivalsDuringABatchShareTheNext()
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<std::vector<int>> batches;
    // The callback records each batch's entry numbers under mutex, which also guards release, so
    // the test thread can inspect batches safely.
    GroupCommit<Entry> commits([&](const std::vector<Entry *> &batch) {
        std::unique_lock<std::mutex> lock(mutex);
        batches.emplace_back();
        for (Entry *entry : batch)
            batches.back().push_back(entry->number);
        // The first batch holds on until the others have all arrived.
        if (batches.size() == 1)
            released.wait(lock, [&] { return release; });
        for (Entry *entry : batch)
            ++entry->runs;
    });

    Entry first;
    std::thread leader([&] { commits.submit(first); });
    // Waits until the leader's batch is inside the callback and blocked, so every later submit
    // must queue behind it.
    QVERIFY(eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return batches.size() == 1;
    }));
    const int others = 8;
    std::vector<Entry> entries(others);
    std::atomic<int> returnedEarly{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < others; ++i) {
        entries[size_t(i)].number = i + 1;
        threads.emplace_back([&, i] {
            commits.submit(entries[size_t(i)]);
            if (entries[size_t(i)].runs != 1)
                ++returnedEarly;
        });
    }
    // All eight must be queued before release, or some could fall into a third batch and the count
    // of two would fail.
    QVERIFY(eventually([&] { return commits.waiting() == size_t(others); }));
    // Still zero because the leader's callback is parked on the condition variable before it
    // increments runs.
    QCOMPARE(first.runs.load(), 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    leader.join();
    for (std::thread &thread : threads)
        thread.join();

    QCOMPARE(first.runs.load(), 1);
    QCOMPARE(returnedEarly.load(), 0);
    QCOMPARE(batches.size(), size_t(2));
    QCOMPARE(batches[0], std::vector<int>{0});
    // Sorted because the order in which the eight threads joined the batch is not fixed.
    std::sort(batches[1].begin(), batches[1].end());
    QCOMPARE(batches[1], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

void TestGroupCommit::everyEntryRunsOnceBeforeItsSubmitReturns()
{
    const int threads = 8;
    const int perThread = 300;
    std::vector<Entry> entries(size_t(threads * perThread));
    std::atomic<int> batches{0};
    GroupCommit<Entry> commits([&](const std::vector<Entry *> &batch) {
        ++batches;
        for (Entry *entry : batch)
            ++entry->runs;
    });
    std::atomic<int> returnedEarly{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                Entry &entry = entries[size_t(t * perThread + i)];
                commits.submit(entry);
                if (entry.runs != 1)
                    ++returnedEarly;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(returnedEarly.load(), 0);
    QVERIFY(std::all_of(entries.begin(), entries.end(),
                        [](const Entry &entry) { return entry.runs == 1; }));
    // The count ranges from 1, if all 2400 entries shared one batch, to 2400, if each ran alone.
    QVERIFY(batches > 0 && batches <= threads * perThread);
    QCOMPARE(commits.waiting(), size_t(0));
}

QTEST_GUILESS_MAIN(TestGroupCommit)
#include "tst_groupcommit.moc"
