// A few threads that run jobs in the order they were handed in, for work that needs no GL and
// no engine state (decoding a page's pictures). A job must own or share whatever it touches:
// the pool may outlive whoever handed it in. Destroying the pool lets the jobs in hand finish,
// drops the ones still waiting and joins the threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Submit(std::function<void()> job);
    unsigned Size() const { return static_cast<unsigned>(threads_.size()); }

    // The cores this process may run on (a CI machine may give it fewer than it has).
    static unsigned Cores();
    // Threads worth starting beside a thread that works too: one fewer than the cores, at
    // least one, at most seven.
    static unsigned SpareCores();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
