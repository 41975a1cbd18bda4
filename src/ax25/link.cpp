// SPDX-License-Identifier: GPL-2.0-or-later
#include "ax25/link.h"

#include "ax25/xid.h"

#include <algorithm>

namespace vektnc {

const char* Ax25LinkStateName(Ax25LinkState state) {
    switch (state) {
    case Ax25LinkState::Disconnected: return "disconnected";
    case Ax25LinkState::AwaitingConnection: return "awaiting connection";
    case Ax25LinkState::AwaitingRelease: return "awaiting release";
    case Ax25LinkState::Connected: return "connected";
    case Ax25LinkState::TimerRecovery: return "timer recovery";
    }
    return "?";
}

Ax25Link::Ax25Link(const Ax25LinkKey& key, const Ax25Path& path, const Ax25Settings& settings,
                   Ax25Output& output, Ax25Counters& counters)
    : key_(key), path_(path), settings_(settings), output_(output), counters_(counters) {
    // Sizes sent_ and held_, which are indexed by sequence number, before anything can use them.
    resetSequence();
}

// ---- what goes out

Ax25Frame Ax25Link::frameOf(Ax25Kind kind, Ax25Role role, bool pollFinal) const {
    Ax25Frame frame;
    frame.destination = key_.remote;
    frame.source = key_.local;
    frame.path = path_;
    frame.role = role;
    frame.kind = kind;
    frame.pollFinal = pollFinal;
    return frame;
}

void Ax25Link::send(const Ax25Frame& frame) {
    // The buffer is reused: the bytes handed to the output hold until the next frame is sent.
    scratch_.clear();
    AppendAx25Frame(frame, modulo_, scratch_);
    output_.transmit(scratch_);
}

void Ax25Link::transmit(Ax25Kind kind, Ax25Role role, bool pollFinal, std::string_view info) {
    Ax25Frame frame = frameOf(kind, role, pollFinal);
    frame.info.assign(info);
    send(frame);
}

void Ax25Link::transmitI(unsigned ns, bool poll) {
    Ax25Frame frame = frameOf(Ax25Kind::I, Ax25Role::Command, poll);
    frame.ns = static_cast<std::uint8_t>(ns);
    frame.nr = static_cast<std::uint8_t>(vr_);
    // A copy goes out and the original stays in sent_, as the frame may have to be repeated. N(R)
    // is read now, so a repeated frame also carries the latest V(R).
    frame.info = sent_[ns];
    send(frame);
    // The frame carries N(R): no acknowledgement waits any more.
    ackPending_ = false;
    t2_.reset();
}

void Ax25Link::transmitSupervisory(Ax25Kind kind, Ax25Role role, bool pollFinal, unsigned nr) {
    Ax25Frame frame = frameOf(kind, role, pollFinal);
    frame.nr = static_cast<std::uint8_t>(nr);
    send(frame);
}

// RR, or RNR while the layer above holds us, with V(R).
void Ax25Link::acknowledge(Ax25Role role, bool pollFinal) {
    // Whatever acknowledgement was waiting for T2 is covered by this frame, so the timer is
    // stopped.
    transmitSupervisory(ownBusy_ ? Ax25Kind::RNR : Ax25Kind::RR, role, pollFinal, vr_);
    ackPending_ = false;
    t2_.reset();
}

void Ax25Link::enquire(Ax25Millis now) {
    // A command with P obliges the far station to answer with F; T1 runs until that answer comes.
    acknowledge(Ax25Role::Command, true);
    startT1(now);
}

// ---- timers

void Ax25Link::startT1(Ax25Millis now) {
    // The number of digipeaters goes into the time, and a call while T1 runs starts it afresh.
    t1_ = now + Ax25T1(settings_, path_.count);
}

void Ax25Link::startT3(Ax25Millis now) {
    // A check time of 0 turns the check of a quiet link off.
    if (settings_.checkMs > 0) {
        t3_ = now + settings_.checkMs;
    } else {
        t3_.reset();
    }
}

std::optional<Ax25Millis> Ax25Link::nextDeadline() const {
    // Empty when no timer runs: tick then has nothing to do until another call starts one.
    std::optional<Ax25Millis> soonest;
    for (const auto& t : {t1_, t2_, t3_}) {
        if (t && (!soonest || *t < *soonest)) soonest = t;
    }
    return soonest;
}

void Ax25Link::tick(Ax25Millis now) {
    // Each timer is cleared before its action, since the action may start it again. T2 comes
    // first, so a due acknowledgement goes out before T1 can end the link.
    if (t2_ && now >= *t2_) {
        t2_.reset();
        if (ackPending_) acknowledge(Ax25Role::Response, false);
    }
    if (t1_ && now >= *t1_) {
        t1_.reset();
        t1Expired(now);
    }
    if (t3_ && now >= *t3_) {
        t3_.reset();
        if (state_ == Ax25LinkState::Connected) {
            // The enquiry after a quiet time is not counted as a retry, unlike the one after T1
            // expires in Connected, which sets the count to 1.
            rc_ = 0;
            enquire(now);
            state_ = Ax25LinkState::TimerRecovery;
        }
    }
    reportOutstanding();
}

void Ax25Link::t1Expired(Ax25Millis now) {
    switch (state_) {
    case Ax25LinkState::AwaitingConnection:
        // With 3 retries the first request is followed by three repeats, and the next expiry ends
        // the attempt. A link that was up before and was being re-established is reported as
        // disconnected, not as a failed call.
        if (rc_ >= settings_.retries) {
            if (everConnected_) {
                end(Ax25EventKind::Disconnected, Ax25Reason::RetryExceeded);
            } else {
                end(Ax25EventKind::ConnectFailed, Ax25Reason::RetryExceeded);
            }
            return;
        }
        ++rc_;
        transmit(offering22_ ? Ax25Kind::SABME : Ax25Kind::SABM, Ax25Role::Command, true);
        startT1(now);
        return;
    case Ax25LinkState::AwaitingRelease:
        if (rc_ >= settings_.retries) {
            // The operator wanted the link closed, so a far station that never answers still gives
            // an ordinary local end.
            end(Ax25EventKind::Disconnected, Ax25Reason::Local);
            return;
        }
        ++rc_;
        transmit(Ax25Kind::DISC, Ax25Role::Command, true);
        startT1(now);
        return;
    case Ax25LinkState::Connected:
        rc_ = 1;
        enquire(now);
        state_ = Ax25LinkState::TimerRecovery;
        return;
    case Ax25LinkState::TimerRecovery:
        if (rc_ >= settings_.retries) {
            // The DM tells a far station that can still hear us that the link is gone on this
            // side.
            transmit(Ax25Kind::DM, Ax25Role::Response, false);
            end(Ax25EventKind::Disconnected, Ax25Reason::RetryExceeded);
            return;
        }
        ++rc_;
        enquire(now);
        return;
    case Ax25LinkState::Disconnected: return;
    }
}

// ---- the link's life

void Ax25Link::resetSequence() {
    // modulo_ must be set before this call, for it decides the size of both arrays. What sent_
    // holds is dropped here; a caller that still needs it moves it back to queue_ first. The queue
    // itself is left alone.
    vs_ = va_ = vr_ = 0;
    rc_ = 0;
    peerBusy_ = false;
    rejectSent_ = false;
    srejSent_ = false;
    ackPending_ = false;
    exchanged_ = false;
    discardedWhileBusy_ = false;
    sent_.assign(modulus(), std::string());
    held_.assign(modulus(), std::nullopt);
}

void Ax25Link::requestConnection(Ax25Kind kind, Ax25Millis now) {
    offering22_ = kind == Ax25Kind::SABME;
    modulo_ = offering22_ ? Ax25Modulo::OneTwentyEight : Ax25Modulo::Eight;
    resetSequence();
    // The state, the counters and the modulo are set before the request goes out. The queue
    // survives, so data handed over earlier is sent once the link stands.
    state_ = Ax25LinkState::AwaitingConnection;
    transmit(kind, Ax25Role::Command, true);
    t2_.reset();
    t3_.reset();
    startT1(now);
}

void Ax25Link::connect(Ax25Millis now) {
    requestConnection(settings_.offerVersion22 ? Ax25Kind::SABME : Ax25Kind::SABM, now);
}

// After a FRMR, or a reset the far station asked for: what was sent and not acknowledged goes
// again, ahead of what waits, so that nothing handed to the link is lost.
void Ax25Link::retransmitFromAcknowledged() {
    // Walks back from V(S) to V(A), so that pushing to the front restores the order: with V(A) 2
    // and V(S) 5 it pushes 4, 3, 2, and the queue starts 2, 3, 4. As V(S) falls back to V(A), pump
    // gives the frames their old numbers again unless the sequence is reset.
    for (unsigned n = vs_; n != va_;) {
        n = (n + modulus() - 1) % modulus();
        queue_.push_front(std::move(sent_[n]));
        sent_[n].clear();
    }
    vs_ = va_;
}

void Ax25Link::reestablish(Ax25Millis now) {
    // Must come before the request, whose reset empties sent_.
    retransmitFromAcknowledged();
    requestConnection(modulo_ == Ax25Modulo::OneTwentyEight ? Ax25Kind::SABME : Ax25Kind::SABM,
                      now);
}

void Ax25Link::connectedBy(Ax25Kind request) {
    // The request decides the modulo, SABME for 128 and SABM for 8, and the reset that follows
    // sizes the arrays by it.
    modulo_ = request == Ax25Kind::SABME ? Ax25Modulo::OneTwentyEight : Ax25Modulo::Eight;
    offering22_ = false;
    resetSequence();
    state_ = Ax25LinkState::Connected;
}

void Ax25Link::accept(const Ax25Frame& request, Ax25Millis now) {
    connectedBy(request.kind);
    // The answer goes out before the event, so anything the layer above sends on hearing of the
    // connection follows the UA.
    transmit(Ax25Kind::UA, Ax25Role::Response, request.pollFinal);
    t1_.reset();
    startT3(now);
    everConnected_ = true;
    Ax25Event event{Ax25EventKind::Connected, key_};
    event.incoming = true;
    event.path = &path_;
    output_.linkEvent(event);
}

void Ax25Link::disconnect(Ax25Millis now) {
    switch (state_) {
    case Ax25LinkState::Connected:
    case Ax25LinkState::TimerRecovery:
    case Ax25LinkState::AwaitingConnection:
        // Data not yet sent or acknowledged is given up: a disconnect does not wait for the queue
        // to drain.
        queue_.clear();
        resetSequence();
        state_ = Ax25LinkState::AwaitingRelease;
        transmit(Ax25Kind::DISC, Ax25Role::Command, true);
        t2_.reset();
        t3_.reset();
        startT1(now);
        break;
    case Ax25LinkState::AwaitingRelease:
        // Asked twice: give up waiting for the answer.
        transmit(Ax25Kind::DM, Ax25Role::Response, false);
        end(Ax25EventKind::Disconnected, Ax25Reason::Local);
        break;
    case Ax25LinkState::Disconnected: break;
    }
    reportOutstanding();
}

void Ax25Link::end(Ax25EventKind kind, Ax25Reason reason) {
    // State, timers and buffers are finished with before the event, so its receiver finds the link
    // already disconnected. The arrays are left empty; a new connection sizes them again through
    // resetSequence.
    state_ = Ax25LinkState::Disconnected;
    t1_.reset();
    t2_.reset();
    t3_.reset();
    queue_.clear();
    sent_.clear();
    held_.clear();
    Ax25Event event{kind, key_};
    event.reason = reason;
    output_.linkEvent(event);
}

// ---- data

unsigned Ax25Link::window() const {
    unsigned k = std::max(1u, settings_.maxFrame);
    if (peerWindow_) k = std::min(k, *peerWindow_);
    // At most modulus - 1 frames may be in flight: with 8 of them in modulo 8, an N(R) equal to
    // V(A) could mean none or all. A setting of 10 gives 7 there.
    return std::min(k, modulus() - 1);
}

std::size_t Ax25Link::sendLimit() const {
    std::size_t limit = std::clamp<std::size_t>(settings_.iFieldLimit, 1, Ax25MaxInfo);
    if (peerIField_) limit = std::min(limit, *peerIField_);
    return limit;
}

std::size_t Ax25Link::outstanding() const {
    // Counts what waits and what is in flight, so moving a frame between the two does not change
    // it.
    return queue_.size() + distance(va_, vs_);
}

void Ax25Link::send(std::string_view data, Ax25Millis now) {
    // While a connection is awaited data is accepted and queued; pump holds it back until the UA
    // has come.
    if (state_ == Ax25LinkState::Disconnected || state_ == Ax25LinkState::AwaitingRelease) return;
    const std::size_t limit = sendLimit();
    // With a limit of 256, 600 bytes become frames of 256, 256 and 88. Empty data queues nothing.
    for (std::size_t at = 0; at < data.size(); at += limit) {
        queue_.emplace_back(data.substr(at, limit));
    }
    pump(now);
    reportOutstanding();
}

void Ax25Link::pump(Ax25Millis now) {
    if (state_ != Ax25LinkState::Connected && state_ != Ax25LinkState::TimerRecovery) return;
    // Stops at the window: with V(A) 6, V(S) 1 and modulo 8 three frames are in flight, and a
    // window of 4 lets one more go.
    while (!peerBusy_ && !queue_.empty() && distance(va_, vs_) < window()) {
        // The data must be in sent_ before transmitI, which reads it from there.
        sent_[vs_] = std::move(queue_.front());
        queue_.pop_front();
        transmitI(vs_, false);
        vs_ = next(vs_);
        exchanged_ = true;
        // A running T1 is not pushed back by further frames; it guards the oldest one. T3 has no
        // work while T1 runs.
        if (!t1_) {
            t3_.reset();
            startT1(now);
        }
    }
}

void Ax25Link::deliver(std::string_view data) {
    Ax25Event event{Ax25EventKind::DataReceived, key_};
    event.data = data;
    output_.linkEvent(event);
}

void Ax25Link::reportOutstanding() {
    if (state_ == Ax25LinkState::Disconnected) return;
    const std::size_t count = outstanding();
    // Called after most operations, so an event goes out only when the number has changed.
    if (count == reported_) return;
    reported_ = count;
    Ax25Event event{Ax25EventKind::FramesOutstanding, key_};
    event.count = count;
    output_.linkEvent(event);
}

void Ax25Link::setPeerBusy(bool busy) {
    if (busy == peerBusy_) return;
    peerBusy_ = busy;
    Ax25Event event{Ax25EventKind::PeerBusy, key_};
    event.busy = busy;
    output_.linkEvent(event);
}

void Ax25Link::setOwnBusy(bool busy, Ax25Millis) {
    if (busy == ownBusy_) return;
    // Remembered in every state, so a link that comes up later acknowledges with RNR from the
    // start.
    ownBusy_ = busy;
    if (state_ != Ax25LinkState::Connected && state_ != Ax25LinkState::TimerRecovery) return;
    if (!busy && discardedWhileBusy_) {
        // Frames were turned away while busy: ask for them again at once.
        discardedWhileBusy_ = false;
        // The REJ also says that we are ready again and acknowledges up to V(R), so no RR is
        // needed. The flag keeps the next frame out of order from sending a second REJ.
        rejectSent_ = true;
        transmitSupervisory(Ax25Kind::REJ, Ax25Role::Response, false, vr_);
        ackPending_ = false;
        t2_.reset();
        return;
    }
    acknowledge(Ax25Role::Response, false);
}

// ---- what comes in

// V(A) <= N(R) <= V(S): N(R) acknowledges frames in flight, or none.
bool Ax25Link::acknowledges(unsigned nr) const {
    // The distances run round the modulus: with V(A) 6 and V(S) 1 in modulo 8, N(R) 0 is 2 ahead
    // of at most 3 and is taken, while N(R) 3 is 5 ahead and is refused.
    return distance(va_, nr) <= distance(va_, vs_);
}

void Ax25Link::releaseUpTo(unsigned nr) {
    // Ends only when V(A) meets nr, so nr must have passed acknowledges first.
    while (va_ != nr) {
        sent_[va_].clear();
        va_ = next(va_);
    }
}

void Ax25Link::checkAcknowledged(unsigned nr, Ax25Millis now) {
    if (state_ == Ax25LinkState::TimerRecovery) {
        // T1 keeps running here: only an answer with F ends the recovery.
        releaseUpTo(nr);
        return;
    }
    if (peerBusy_) {
        releaseUpTo(nr);
        if (!t1_) startT1(now); // poll the busy station
    } else if (nr == vs_) {
        // Nothing is in flight any more, so the watch passes from T1 to T3. This also holds when
        // nothing was in flight before, and then it restarts the quiet time.
        releaseUpTo(nr);
        t1_.reset();
        startT3(now);
    } else if (nr != va_) {
        // Part of the window was acknowledged, and the rest gets a full T1. When N(R) equals V(A)
        // nothing is new and T1 runs on.
        releaseUpTo(nr);
        startT1(now);
    }
}

void Ax25Link::receive(const Ax25Frame& frame, Ax25Millis now) {
    // XID and TEST are handled before the state is looked at, and neither changes it.
    if (frame.kind == Ax25Kind::XID) {
        receiveXid(frame);
    } else if (frame.kind == Ax25Kind::TEST) {
        // An answer is never answered, or two stations could echo each other without end.
        if (frame.role != Ax25Role::Response) {
            transmit(Ax25Kind::TEST, Ax25Role::Response, frame.pollFinal, frame.info);
        }
    } else {
        switch (state_) {
        case Ax25LinkState::AwaitingConnection:
            switch (frame.kind) {
            case Ax25Kind::SABM:
            case Ax25Kind::SABME:
                // Both sides called at once: answer, and wait for the answer to ours.
                transmit(Ax25Kind::UA, Ax25Role::Response, frame.pollFinal);
                break;
            case Ax25Kind::DISC: transmit(Ax25Kind::DM, Ax25Role::Response, frame.pollFinal); break;
            case Ax25Kind::UA: {
                const bool again = everConnected_;
                // The UA does not name the version, so the request we sent last decides it.
                connectedBy(offering22_ ? Ax25Kind::SABME : Ax25Kind::SABM);
                everConnected_ = true;
                t1_.reset();
                startT3(now);
                // A link re-established after a FRMR was never reported as down, so it is not
                // reported as connected again.
                if (!again) {
                    Ax25Event event{Ax25EventKind::Connected, key_};
                    event.path = &path_;
                    output_.linkEvent(event);
                }
                // Sends what was queued during the wait, and what reestablish put back.
                pump(now);
                break;
            }
            case Ax25Kind::DM:
            case Ax25Kind::FRMR:
                if (offering22_) { // a 2.0 station: ask again as one
                    // The retry count starts again from 0 for the plain SABM, and offering22_
                    // becomes false, so a second refusal is not answered with another request.
                    requestConnection(Ax25Kind::SABM, now);
                } else if (frame.kind == Ax25Kind::DM) {
                    end(everConnected_ ? Ax25EventKind::Disconnected : Ax25EventKind::ConnectFailed,
                        everConnected_ ? Ax25Reason::PeerDm : Ax25Reason::Busy);
                    return;
                } else {
                    ++counters_.unexpected;
                }
                break;
            default: ++counters_.unexpected; break;
            }
            break;
        case Ax25LinkState::AwaitingRelease:
            switch (frame.kind) {
            case Ax25Kind::SABM:
            case Ax25Kind::SABME:
                transmit(Ax25Kind::DM, Ax25Role::Response, frame.pollFinal);
                break;
            case Ax25Kind::DISC:
                transmit(Ax25Kind::UA, Ax25Role::Response, frame.pollFinal);
                end(Ax25EventKind::Disconnected, Ax25Reason::Local);
                return;
            case Ax25Kind::UA:
            case Ax25Kind::DM: end(Ax25EventKind::Disconnected, Ax25Reason::Local); return;
            default:
                // A command with P still wants an answer, and DM says that there is no link for
                // it; the rest is counted and dropped.
                if (frame.pollFinal && frame.role != Ax25Role::Response &&
                    frame.kind != Ax25Kind::UI) {
                    transmit(Ax25Kind::DM, Ax25Role::Response, true);
                } else {
                    ++counters_.unexpected;
                }
                break;
            }
            break;
        case Ax25LinkState::Connected:
        case Ax25LinkState::TimerRecovery: receiveInTransfer(frame, now); break;
        case Ax25LinkState::Disconnected: return;
        }
    }
    if (state_ != Ax25LinkState::Disconnected) reportOutstanding();
}

void Ax25Link::receiveInTransfer(const Ax25Frame& frame, Ax25Millis now) {
    switch (frame.kind) {
    case Ax25Kind::SABM:
    case Ax25Kind::SABME:
        transmit(Ax25Kind::UA, Ax25Role::Response, frame.pollFinal);
        // A SABM again before any I frame is our UA lost or the request repeated: the link
        // stands as it is. Later it is the far station starting afresh.
        if (exchanged_) {
            // The order matters: unacknowledged data goes back to the queue before connectedBy
            // empties sent_, and pump then sends it numbered from 0.
            retransmitFromAcknowledged();
            connectedBy(frame.kind);
            t1_.reset();
            startT3(now);
            pump(now);
        }
        return;
    case Ax25Kind::DISC:
        transmit(Ax25Kind::UA, Ax25Role::Response, frame.pollFinal);
        end(Ax25EventKind::Disconnected, Ax25Reason::PeerDisc);
        return;
    case Ax25Kind::DM: end(Ax25EventKind::Disconnected, Ax25Reason::PeerDm); return;
    case Ax25Kind::FRMR: reestablish(now); return;
    case Ax25Kind::I: receiveI(frame, now); return;
    case Ax25Kind::RR:
    case Ax25Kind::RNR:
    case Ax25Kind::REJ:
    case Ax25Kind::SREJ: receiveSupervisory(frame, now); return;
    default: ++counters_.unexpected; return; // a UA repeated, a UI
    }
}

void Ax25Link::receiveI(const Ax25Frame& frame, Ax25Millis now) {
    // A frame with an N(R) outside the window is dropped whole: its data is not delivered and V(R)
    // stays.
    if (frame.role == Ax25Role::Response || !acknowledges(frame.nr)) {
        ++counters_.badSequence;
        return;
    }
    exchanged_ = true;
    checkAcknowledged(frame.nr, now);
    // While we are busy the acknowledgement in the frame has been used but its data is dropped.
    // V(R) stays, so the far station keeps the frame to send it again.
    if (ownBusy_) {
        discardedWhileBusy_ = true;
        if (frame.pollFinal) acknowledge(Ax25Role::Response, true);
        pump(now);
        return;
    }
    const unsigned ns = frame.ns % modulus();
    if (ns == vr_) {
        deliver(frame.info);
        vr_ = next(vr_);
        rejectSent_ = false;
        // Delivers the frames that waited behind the gap: if 6 and 8 are held and 5 arrives, 5 and
        // 6 go up and V(R) stops at 7.
        while (held_[vr_]) {
            deliver(*held_[vr_]);
            held_[vr_].reset();
            vr_ = next(vr_);
        }
        srejSent_ = false;
        // What is still held lies behind another gap, which is asked for at once, 7 in that
        // example.
        const bool stillMissing =
            std::any_of(held_.begin(), held_.end(), [](const auto& h) { return h.has_value(); });
        if (stillMissing) {
            transmitSupervisory(Ax25Kind::SREJ, Ax25Role::Response, false, vr_);
            srejSent_ = true;
        }
        if (frame.pollFinal) {
            acknowledge(Ax25Role::Response, true);
        } else if (!ackPending_) {
            // T2 starts with the first frame not yet acknowledged and later ones do not extend it,
            // so a steady stream cannot put the acknowledgement off for ever.
            ackPending_ = true;
            t2_ = now + settings_.respTimeMs;
        }
    } else {
        // A frame in the far station's window is at most k - 1 ahead, but one repeated from
        // before may come a few windows late. Only modulo 128 leaves room to tell the two
        // apart; in modulo 8 a gap is asked for with REJ.
        const unsigned ahead = distance(vr_, ns);
        const unsigned k = std::min(std::max(1u, settings_.maxFrame), modulus() - 1);
        // A window of 7 in modulo 128 allows frames up to 6 ahead to be held, and larger windows
        // are capped at 32. In modulo 8 the result is 0, so the branch that holds frames is not
        // taken.
        const unsigned holdWindow =
            modulo_ == Ax25Modulo::OneTwentyEight ? std::min(k - 1, modulus() / 4) : 0;
        if (srejEnabled_ && ahead > 0 && ahead <= holdWindow) {
            // A second copy of a held frame changes nothing, and one SREJ is out at a time; the
            // next goes when the gap has been filled.
            if (!held_[ns]) held_[ns] = frame.info;
            if (!srejSent_) {
                srejSent_ = true;
                transmitSupervisory(Ax25Kind::SREJ, Ax25Role::Response, false, vr_);
            }
            if (frame.pollFinal) acknowledge(Ax25Role::Response, true);
        } else if (rejectSent_) {
            // The gap has been asked for already, and repeating the REJ would have the same frames
            // sent twice. A poll must still be answered.
            if (frame.pollFinal) acknowledge(Ax25Role::Response, true);
        } else {
            rejectSent_ = true;
            // The REJ takes over the P bit as F and carries V(R), so it serves as answer and
            // acknowledgement too.
            transmitSupervisory(Ax25Kind::REJ, Ax25Role::Response, frame.pollFinal, vr_);
            ackPending_ = false;
            t2_.reset();
        }
    }
    pump(now);
}

void Ax25Link::receiveSupervisory(const Ax25Frame& frame, Ax25Millis now) {
    // RNR sets the far station busy, and RR, REJ or SREJ clears it, even when N(R) turns out bad
    // below.
    setPeerBusy(frame.kind == Ax25Kind::RNR);
    const bool enquiry = frame.role != Ax25Role::Response && frame.pollFinal;
    // Answered before N(R) is checked, so a poll gets its F in either case. A Legacy frame with
    // the bit set counts as a poll too.
    if (enquiry) acknowledge(Ax25Role::Response, true);
    if (!acknowledges(frame.nr)) {
        ++counters_.badSequence;
        return;
    }
    if (frame.kind == Ax25Kind::SREJ) {
        // The one frame asked for again; it acknowledges nothing.
        const unsigned nr = frame.nr % modulus();
        // N(R) equal to V(S) names a frame not sent yet, so there is nothing to repeat. V(S) does
        // not move, as the frame keeps its place in the window.
        if (nr != vs_) transmitI(nr, false);
        if (!t1_) startT1(now);
        return;
    }
    const bool answer = frame.role == Ax25Role::Response && frame.pollFinal;
    if (state_ == Ax25LinkState::TimerRecovery && answer) {
        // The answer with F tells what really arrived: with V(A) 2, V(S) 5 and N(R) 3, frame 2 is
        // released, 3 and 4 return to the queue, and pump below sends them again and starts T1.
        releaseUpTo(frame.nr);
        t1_.reset();
        state_ = Ax25LinkState::Connected;
        if (peerBusy_) {
            startT1(now); // poll the busy station
        } else if (vs_ == va_) {
            startT3(now);
        } else {
            retransmitFromAcknowledged();
        }
    } else if (state_ == Ax25LinkState::Connected && frame.kind == Ax25Kind::REJ) {
        releaseUpTo(frame.nr);
        // T1 must be stopped here, for pump starts it afresh only when it is not running.
        t1_.reset();
        t3_.reset();
        if (vs_ == va_) {
            startT3(now);
        } else {
            retransmitFromAcknowledged();
        }
    } else if (state_ == Ax25LinkState::Connected) {
        checkAcknowledged(frame.nr, now);
    } else {
        releaseUpTo(frame.nr);
        // A REJ during recovery has the frames sent again, but the state stays until the enquiry
        // is answered.
        if (frame.kind == Ax25Kind::REJ && vs_ != va_) retransmitFromAcknowledged();
    }
    pump(now);
}

void Ax25Link::receiveXid(const Ax25Frame& frame) {
    if (frame.role == Ax25Role::Response || !settings_.acceptVersion22) {
        ++counters_.unexpected;
        return;
    }
    const auto offered = ParseAx25Xid(frame.info);
    if (!offered) {
        ++counters_.unknownControl;
        return;
    }
    // A parameter missing from the offer leaves the value already in use.
    if (offered->selectiveReject) srejEnabled_ = *offered->selectiveReject;
    if (offered->windowRx) peerWindow_ = *offered->windowRx;
    if (offered->iFieldRx) peerIField_ = *offered->iFieldRx;
    Ax25Xid answer;
    answer.selectiveReject = srejEnabled_;
    // The modulo is reported, not negotiated: SABM or SABME sets it.
    answer.modulo = modulo_;
    answer.iFieldRx =
        static_cast<std::uint16_t>(std::min<std::size_t>(settings_.iFieldLimit, Ax25MaxInfo));
    // The answer states our own receive window, kept below the modulus: at most 7 or 127.
    answer.windowRx =
        static_cast<std::uint8_t>(std::min(std::max(1u, settings_.maxFrame), modulus() - 1));
    // The timer and the retries are capped to fit their fields of 16 and 8 bits; without that a
    // larger value would wrap to a small one.
    answer.ackTimerMs =
        static_cast<std::uint16_t>(std::min<Ax25Millis>(Ax25T1(settings_, path_.count), 0xFFFF));
    answer.retries = static_cast<std::uint8_t>(std::min(settings_.retries, 255u));
    transmit(Ax25Kind::XID, Ax25Role::Response, frame.pollFinal, EncodeAx25Xid(answer));
}

} // namespace vektnc
