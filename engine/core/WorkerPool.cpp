// The threads wait on one queue; a job runs outside the lock.
#include "core/WorkerPool.h"

#include <sched.h>

#include <algorithm>

// The size is fixed here. With zero threads Submit would still queue jobs, but none would run.
WorkerPool::WorkerPool(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
    {
        // Setting the flag under the mutex keeps a worker from testing it, missing the notify and
        // sleeping forever, which would hang the join below.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    ready_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerPool::Submit(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

unsigned WorkerPool::Cores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The affinity mask comes first; hardware_concurrency is the fallback and may return 0, hence
    // the floor of 1.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned WorkerPool::SpareCores() {
    const unsigned cores = Cores();
    // 1 core gives 1, 4 give 3 and 16 give 7.
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 7u);
}

void WorkerPool::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked so that other workers can take jobs and a job may call Submit. An
        // exception leaving it would terminate the program.
        job();
    }
}
