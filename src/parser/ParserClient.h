#pragma once

// The asking side of the parser process. Files on the user's disks are untrusted: whatever
// parses them (FFmpeg for media facts and stills) runs in a helper process of ours,
// pelmora-parser, so that a crash, a hang or a memory blow-up costs that one file and never the
// window or a worker. A client starts the helper on its first request (posix_spawn, a socket
// pair as its standard input and output), keeps it for the requests after, and kills it when
// a request is cancelled, when one takes longer than the time limit, and when the client goes;
// the next request starts a new one. No call here waits longer than the time limit without a
// word from the parser, and whether to stop is asked every few milliseconds.
//
// A client serves one thread at a time; each thread that parses keeps a client of its own.

#include "parser/ParseKind.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct TParseReply
{
    enum Outcome {
        Answered, // Data holds the helper's answer
        Failed,   // the helper could not be started or ended without answering: Reason says
        TooSlow,  // the time limit passed and the helper was killed
        Stopped   // the cancel flag was set and the helper was killed
    };
    Outcome Result = Failed;
    std::string Data;
    // Why there is no answer, in the words a file list shows after "could not be read: ".
    std::string Reason;
};

class TParserClient
{
  public:
    // How long one request may take before the file counts as "took too long".
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{10'000};

    TParserClient() = default;
    ~TParserClient(); // kills the helper
    TParserClient(const TParserClient &) = delete;
    TParserClient &operator=(const TParserClient &) = delete;

    // Whether the request is to be given up; asked every few milliseconds.
    using TStopped = std::function<bool()>;
    // Takes a progress message of the parser; the parser goes on when it returns.
    using TProgress = std::function<void(std::string_view)>;

    // Sends the request and waits for the answer while stopped() stays false, at most the time
    // limit since the request or the last progress message.
    TParseReply Ask(TParseKind kind, const std::string &request, const TStopped &stopped,
                    const TProgress &progress = {});
    TParseReply Ask(TParseKind kind, const std::string &request, const std::atomic<bool> &cancel)
    {
        return Ask(kind, request, [&cancel] { return cancel.load(); });
    }

    // The time limit of every client's requests from now on (tests shorten it).
    static void SetTimeLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds TimeLimit();

  private:
    bool Start(std::string &reason);
    // Ends the helper (SIGKILL) and reaps it without waiting long.
    void Kill();
    // Whether the helper ended by itself; its reaping is done then.
    std::string EndReason();

    pid_t m_pid = -1;
    int m_socket = -1;
};

// The helper program: $PELMORA_PARSER when set, else pelmora-parser beside the running program.
std::string ParserProgram();
