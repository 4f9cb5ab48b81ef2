// SPDX-License-Identifier: MIT
#include <atomic>

#include "platform/runtime/engine/FastEngine.h"

namespace {

const Engine& MachineEngine() {
  static const FastEngine engine{EngineLimits{}};
  return engine;
}

std::atomic<const Engine*> testEngine = nullptr;

}  // namespace

const Engine& CurrentEngine() {
  const Engine* set = testEngine.load(std::memory_order_acquire);
  return set ? *set : MachineEngine();
}

std::unique_ptr<Engine> MakeFastEngine(EngineLimits limits) {
  return std::make_unique<FastEngine>(limits);
}

EngineForTests::EngineForTests(std::unique_ptr<Engine> engine)
    : engine_(std::move(engine)), before_(testEngine.load()) {
  testEngine.store(engine_.get(), std::memory_order_release);
}

EngineForTests::~EngineForTests() {
  testEngine.store(before_, std::memory_order_release);
}
