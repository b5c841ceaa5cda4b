/*
 * Carries connection events and server messages to the NotifyThread, and destroys the master with
 * its last reference. Enqueue puts an entry in `queue_` and has the manager pass the master to
 * that thread, where ProcessQueuedMessages empties the queue. StatusReport and ReportReconnected
 * share `loss_reported_`, which makes losses and returns alternate.
 */
#include "connection/master_base.h"

#include <utility>

#include "connection/master_manager.h"
#include "values/boundary.h"
#include "values/retry_for_memory.h"

namespace jxhist {

MasterBase::MasterBase(MasterManager& manager, MasterKey key)
    : manager_(manager),
      key_(std::move(key)),
      link_(manager.sockets(), key_.server, key_.database) {}

MasterBase::~MasterBase() = default;

std::uint32_t MasterBase::AddRef() { return manager_.HoldMaster(*this); }

std::uint32_t MasterBase::Release() {
  const std::uint32_t left = manager_.ReleaseMaster(*this);
  if (left == 0) {
    IgnoreExceptions([this] { OnFinalRelease(); });
    // The receiving thread is out of the object before any part of it is destroyed.
    link_.Close();
    delete this;
  }
  // `left` is a local, since no member may be read after the delete.
  return left;
}

bool MasterBase::Enqueue(const auto& make_entry) {
  if (Failed(RetryForMemory([&] { queue_.Push(make_entry()); }))) return false;
  // A failure here is not reported: the entry is already queued, and the next pass over this
  // master delivers it too.
  RetryForMemory([this] { manager_.NotifyMaster(*this); });
  return true;
}

void MasterBase::StatusReport(ConnectionState state) {
  if (state == ConnectionState::kBack) {
    manager_.WakeConnectThread();
    return;
  }
  const ScopedLock lock(status_lock_);
  if (loss_reported_) return;
  // Stays false if there was no memory for the entry, so a later loss report tries again.
  loss_reported_ = Enqueue([] { return ConnectEvent::kDisconnected; });
}

void MasterBase::ReportReconnected() {
  const ScopedLock lock(status_lock_);
  if (!loss_reported_ || !link_.IsOpen()) return;
  loss_reported_ = !Enqueue([] { return ConnectEvent::kReconnected; });
}

void MasterBase::QueueMessage(const MessageBuffer& message) {
  Enqueue([&] { return MessageQueue::Message{message, link_.CountUndelivered(message.Size())}; });
}

void MasterBase::ProcessQueuedMessages() {
  while (const std::optional<MessageQueue::Entry> entry = queue_.Pop()) {
    // An entry that throws is lost, but those behind it still go out.
    IgnoreExceptions([&] {
      if (const auto* event = std::get_if<ConnectEvent>(&*entry)) {
        NotifyUsers(*event, S_OK, 0);
      } else {
        DeliverMessage(std::get<MessageQueue::Message>(*entry).bytes);
      }
    });
  }
}

}  // namespace jxhist
