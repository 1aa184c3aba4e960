// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/game.h"

#include <algorithm>
#include <utility>

#include "container/scramble.h"

namespace tessellon {

// Manages where a game's picture lives: in a shared store, in the store with a copy in memory, or
// in the game's own memory with no store. Looking at it fills the copy through Hold, while asking
// for one to change lets go of the store. With neither store nor copy it reads as all zero.
void BlankPictureBlock(PictureBytes block) {
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  std::copy(kPictureSignature.begin(), kPictureSignature.end(),
            block.begin() + kPictureSignatureOffset);
}

BlockRead PictureStore::Read(std::uint32_t index, PictureBytes plain) const {
  BlockRead read = ReadStored(index, plain);
  if (read.Ok()) UnscrambleBlock(plain, kPictureBlockSize);
  return read;
}

void Game::SetStoredPicture(std::shared_ptr<const PictureStore> store, std::uint32_t index) {
  held_.reset();
  store_ = std::move(store);
  index_ = index;
}

void Game::DropPictureCopy() {
  if (store_) held_.reset();
}

Game::Game(const Game& other)
    : entry_(other.entry_),
      held_(other.held_ ? std::make_unique<PictureBlock>(*other.held_) : nullptr),
      store_(other.store_),
      index_(other.index_) {}

Game& Game::operator=(const Game& other) {
  // The full copy is made before anything here is replaced, so a failed allocation leaves this
  // game as it was.
  if (this != &other) *this = Game(other);
  return *this;
}

PictureBlock& Game::Hold() const {
  if (!held_) {
    held_ = std::make_unique<PictureBlock>();
    // A refused read may already have filled the block, so it is cleared whole.
    if (store_ && !store_->Read(index_, *held_).Ok()) held_->fill(0);
  }
  return *held_;
}

PictureBytes Game::Picture() {
  PictureBlock& block = Hold();
  // Only after Hold, which reads through store_.
  store_.reset();
  return block;
}

ConstPictureBytes Game::Picture() const { return Hold(); }

BlockRead Game::ReadPicture(PictureBytes plain) const {
  // A copy kept beside a store is passed over, so that a change in the file is still reported.
  if (held_ && !store_) {
    std::copy(held_->begin(), held_->end(), plain.begin());
    return {};
  }
  if (!store_) {
    std::fill(plain.begin(), plain.end(), std::uint8_t{0});
    return {};
  }
  return store_->Read(index_, plain);
}

PictureBytes Game::NewPicture() {
  store_.reset();
  if (held_) {
    held_->fill(0);
  } else {
    held_ = std::make_unique<PictureBlock>();
  }
  return *held_;
}

bool Game::operator==(const Game& other) const {
  if (entry_ != other.entry_) return false;
  // The same block of one store is equal unread; otherwise both pictures are loaded and kept.
  if (store_ && store_ == other.store_ && index_ == other.index_) return true;
  const ConstPictureBytes mine = Picture();
  const ConstPictureBytes theirs = other.Picture();
  return std::equal(mine.begin(), mine.end(), theirs.begin());
}

}  // namespace tessellon
