// SPDX-License-Identifier: GPL-3.0-or-later
// Runs independent work items on a few threads while the caller receives the
// results strictly in item order, with only a bounded number of finished
// results waiting at any time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tessellon::batch_detail {

// Calls produce(i) for every i in [0, count) on `workers` threads and
// consume(i, result) on the calling thread for i = 0, 1, 2, ... in order.
// Items are meant to keep their errors to themselves; an exception that
// escapes `produce` or `consume` all the same stops the workers and reaches
// the caller when that item's turn comes. With one worker
// everything runs on the calling thread, one item after the other.
template <typename Result, typename Produce, typename Consume>
void RunInOrder(std::size_t count, unsigned workers, Produce&& produce, Consume&& consume) {
  if (workers <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) consume(i, produce(i));
    return;
  }
  if (workers > count) workers = static_cast<unsigned>(count);

  // Results that may exist at once: enough to keep every worker busy while
  // the caller is slow for a moment, few enough to hold little memory.
  const std::size_t window = std::size_t{workers} * 4;
  std::vector<std::optional<Result>> ring(window);
  std::vector<std::exception_ptr> failures(window);  // a produce that threw after all
  std::mutex mutex;
  std::condition_variable produced;
  std::condition_variable freed;
  std::size_t next = 0;      // next item a worker takes
  std::size_t consumed = 0;  // items handed to the caller
  bool stop = false;

  auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex);
        freed.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
        if (stop || next >= count) return;
        i = next++;
      }
      std::optional<Result> result;
      std::exception_ptr failure;
      try {
        result.emplace(produce(i));
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex);
        if (failure) {
          failures[i % window] = failure;
        } else {
          ring[i % window].swap(result);
        }
      }
      produced.notify_all();
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(workers);
  auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    freed.notify_all();
    for (std::thread& thread : threads) thread.join();
  };

  try {
    for (unsigned w = 0; w < workers; ++w) threads.emplace_back(work);
    for (std::size_t i = 0; i < count; ++i) {
      std::optional<Result> result;
      {
        std::unique_lock lock(mutex);
        produced.wait(lock, [&] { return ring[i % window].has_value() || failures[i % window]; });
        if (failures[i % window]) std::rethrow_exception(failures[i % window]);
        result.swap(ring[i % window]);
        consumed = i + 1;
      }
      freed.notify_all();
      consume(i, std::move(*result));
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace tessellon::batch_detail
