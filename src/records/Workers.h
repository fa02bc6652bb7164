#pragma once

#include <exception>
#include <functional>
#include <vector>

namespace lumo {

/** The most threads a job that divides is spread over; each holds a share of the output in memory. */
constexpr unsigned kMaxWorkers = 4;

/**
 * The number of threads for a job that divides: requested when it is not 0, otherwise the
 * machine's cores; always 1 to kMaxWorkers.
 */
unsigned WorkerCount(unsigned requested = 0);

/**
 * Runs job(0) on the calling thread and job(1) .. job(count - 1) each on a thread of its
 * own, and returns when all have ended: one entry per job, holding the exception that ended
 * it or nothing. A thread that cannot be started leaves its job to the calling thread.
 */
std::vector<std::exception_ptr> RunWorkers(unsigned count, const std::function<void(unsigned)>& job);

} // namespace lumo
