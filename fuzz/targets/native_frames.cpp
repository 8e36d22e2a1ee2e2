// What a browser writes to the native-messaging host: a frame header, then a request body. The header's
// length is judged, the body checked and answered through a stand-in for the running instance whose reply
// comes from the input as well.
#include "app/native_messaging.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    const QByteArray input = vexlo::fuzz::bytes_of(data, size);
    const std::optional<quint32> length = vexlo::native_frame_length(input.left(4));
    if (length && (*length == 0 || *length > vexlo::NATIVE_FRAME_LIMIT))
        __builtin_trap();
    // The rest splits at the first NUL into the request body and the instance's reply.
    const QByteArray rest = input.mid(4);
    const qsizetype split = rest.indexOf('\0');
    const QByteArray body = split < 0 ? rest : rest.left(split);
    const QByteArray reply = split < 0 ? QByteArray() : rest.mid(split + 1);
    vexlo::native_request_reply(body, [&](const QByteArray&) -> std::optional<QByteArray> { return reply; });
    const QByteArray frame = vexlo::native_frame(body);
    if (body.size() > 0 && quint32(body.size()) <= vexlo::NATIVE_FRAME_LIMIT
        && vexlo::native_frame_length(frame.left(4)) != quint32(body.size()))
        __builtin_trap();
    return 0;
}
