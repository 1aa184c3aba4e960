// SPDX-License-Identifier: GPL-3.0-or-later
// Memory that parallel workers share: each reserves what its next step will
// take before taking it, and waits while the others hold too much. A
// reservation larger than the whole budget waits until nothing else is held
// and then runs alone, so that large items go one at a time instead of
// failing.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tessellon {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t capacity) : capacity_(capacity) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Bytes held until the reservation ends (or is moved on): a read keeps
  // what its picture still takes counted after the decoder's part is done.
  class Reservation {
   public:
    Reservation(MemoryBudget& budget, std::uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
    ~Reservation() {
      if (budget_ != nullptr) budget_->Release(bytes_);
    }
    Reservation(Reservation&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
      other.budget_ = nullptr;
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    Reservation& operator=(Reservation&&) = delete;

    // Gives back what is held above `bytes`.
    void ShrinkTo(std::uint64_t bytes) {
      if (budget_ == nullptr || bytes >= bytes_) return;
      budget_->Release(bytes_ - bytes);
      bytes_ = bytes;
    }

   private:
    MemoryBudget* budget_;
    std::uint64_t bytes_;
  };

  // Waits until `bytes` fit (or nothing else is held), then holds them until
  // the reservation ends.
  [[nodiscard]] Reservation Reserve(std::uint64_t bytes) {
    const std::uint64_t counted = std::min(bytes, capacity_);
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return held_ + counted <= capacity_; });
    held_ += counted;
    return Reservation(*this, counted);
  }

  std::uint64_t Capacity() const { return capacity_; }

  std::uint64_t Held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  void Release(std::uint64_t bytes) {
    {
      std::lock_guard lock(mutex_);
      held_ -= bytes;
    }
    freed_.notify_all();
  }

  const std::uint64_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::uint64_t held_ = 0;
};

}  // namespace tessellon
