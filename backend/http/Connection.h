#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "backend/http/Request.h"
#include "backend/http/RequestParser.h"
#include "backend/http/Router.h"
#include "backend/limits/MemoryBudget.h"

namespace tumbra::backend {

class HttpServer;

// One client connection: reads requests one after another (pipelined ones wait in the buffer),
// answers each in order, and turns into an event stream when a route answers with one. Every
// step runs on the one thread of the connection's context; a deadline bounds each wait.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(boost::asio::ip::tcp::socket socket, std::string address, HttpServer& server);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // From any thread: starts reading requests on the connection's own thread.
    void Begin();
    // From any thread: ends the connection once the answer in flight, if any, is written.
    void Close();

private:
    using error_code = boost::beast::error_code;

    void Start();
    void AwaitRequest();
    void ReadHeader();
    // Parses what the buffer holds and reads more until the header is complete.
    void ParseHeader();
    void OnHeader(error_code ec);
    // Charges the budget with what the connection holds beyond its free allowance; false, after
    // refusing the request, when there is no room.
    bool Charge(size_t bytes);
    MemoryBudget::Refusal Hold(size_t bytes);
    void RefuseFor(MemoryBudget::Refusal refused);
    void ReadBody();
    void OnBody(error_code ec);
    void Run();
    void Handle();
    void Finish();
    void Refuse(int status, const std::string& message);
    void RefuseTooLarge();
    void Write();
    void OnWritten(error_code ec);
    // Sends what is left, stops reading after a short while and closes: a client that is still
    // sending a refused body then reads the answer instead of a reset.
    void Linger();
    void Discard(size_t budget);
    void Shut();

    void BeginStream();
    void Pump();
    void WriteStream();
    void ArmQuiet();
    // An outstanding read notices at once when the listener hangs up.
    void WatchPeer();

    HttpServer& server_;
    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    const std::string address_;
    MemoryBudget::Hold held_; // the header, body or answer under way, beyond the free allowance
    std::optional<RequestParser> parser_;
    Request request_;
    Response response_;
    const Route* route_ = nullptr;
    std::string head_; // the status line and header of the answer being written
    bool keepAlive_ = false;
    bool busy_ = false; // from a request's header to the end of its answer
    bool closing_ = false;
    bool shut_ = false;

    std::shared_ptr<Stream> events_;
    std::vector<std::shared_ptr<const std::string>> pieces_; // the event texts being written
    boost::asio::steady_timer quiet_;
    bool writing_ = false;
    bool ended_ = false;
    char discard_[512];
};

} // namespace tumbra::backend
