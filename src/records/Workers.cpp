/*
 * Chooses how many threads a job that divides gets and runs the job's indices over them, with
 * index 0 on the calling thread. Each index catches its own exception into its own slot of the
 * returned vector. A failure therefore neither stops the other indices nor escapes before every
 * started thread is joined.
 */
#include "records/Workers.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace lumo {

unsigned WorkerCount(unsigned requested)
{
    const unsigned wanted = requested != 0 ? requested : std::thread::hardware_concurrency();
    return std::clamp(wanted, 1U, kMaxWorkers);
}

std::vector<std::exception_ptr> RunWorkers(unsigned count, const std::function<void(unsigned)>& job)
{
    // There is always at least one slot, because job(0) runs even when count is 0.
    std::vector<std::exception_ptr> errors(std::max(count, 1U));
    auto run = [&](unsigned k) {
        try {
            job(k);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<unsigned> leftOver;
    threads.reserve(count);
    leftOver.reserve(count);
    for (unsigned k = 1; k < count; ++k) {
        try {
            threads.emplace_back(run, k);
        } catch (...) {
            // No thread (or no memory for one): the job is the calling thread's.
            leftOver.push_back(k);
        }
    }
    run(0);
    for (const unsigned k : leftOver)
        run(k);
    for (auto& thread : threads)
        thread.join();
    return errors;
}

} // namespace lumo
