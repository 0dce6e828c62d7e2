// The fault conversion on Windows: a vectored exception handler, called
// before any other handler, that makes the faulting thread raise the error.
//
// A C++ exception cannot leave the handler itself. Instead the handler
// rewrites the faulting thread's context as if the faulting instruction
// had called fpenv_raise_fault_trampoline: it loads the settings into the
// context's floating-point registers, pushes a return address one byte
// past the start of the faulting instruction (the unwinder looks up the
// byte before a return address, which then lies in the faulting
// instruction, inside its exception region), and continues at the
// trampoline with the fault in RCX. The trampoline, which has unwind
// information like any function, aligns the stack and calls
// fpenv_raise_fault, which throws.
#include "fpenv_win32.h"

#include "fpu_registers.h"

#include <windows.h>

namespace flinear::fpenv {

namespace {

// The status flags and their mask bits (7 places higher) in the SSE register.
enum SseFlag : std::uint32_t {
    sse_invalid = 0x01,
    sse_denormal = 0x02,
    sse_divide_by_zero = 0x04,
    sse_overflow = 0x08,
    sse_underflow = 0x10,
    sse_inexact = 0x20,
};
constexpr int sse_mask_shift = 7;

// The x87 tag word in the context's FXSAVE layout: one bit per register,
// 0 for empty, as after FNINIT.
constexpr BYTE x87_all_registers_empty = 0;

}  // namespace

std::optional<Fault> fault_from_exception(std::uint32_t exception_code, std::uint32_t sse_register) noexcept {
    switch (exception_code) {
    case static_cast<std::uint32_t>(STATUS_FLOAT_DIVIDE_BY_ZERO): return Fault::DivisionByZero;
    case static_cast<std::uint32_t>(STATUS_INTEGER_DIVIDE_BY_ZERO): return Fault::IntegerDivisionByZero;
    case static_cast<std::uint32_t>(STATUS_FLOAT_OVERFLOW): return Fault::Overflow;
    case static_cast<std::uint32_t>(STATUS_FLOAT_UNDERFLOW): return Fault::Underflow;
    case static_cast<std::uint32_t>(STATUS_FLOAT_DENORMAL_OPERAND): return Fault::DenormalOperand;
    case static_cast<std::uint32_t>(STATUS_FLOAT_INVALID_OPERATION): return Fault::InvalidOperation;
    case static_cast<std::uint32_t>(STATUS_FLOAT_INEXACT_RESULT): return Fault::InexactResult;
    case static_cast<std::uint32_t>(STATUS_FLOAT_STACK_CHECK): return Fault::StackCheck;
    case static_cast<std::uint32_t>(STATUS_FLOAT_MULTIPLE_TRAPS):
    case static_cast<std::uint32_t>(STATUS_FLOAT_MULTIPLE_FAULTS): {
        const std::uint32_t raised = sse_register & ~(sse_register >> sse_mask_shift);
        if (raised & sse_invalid) return Fault::InvalidOperation;
        if (raised & sse_divide_by_zero) return Fault::DivisionByZero;
        if (raised & sse_overflow) return Fault::Overflow;
        if (raised & sse_underflow) return Fault::Underflow;
        if (raised & sse_denormal) return Fault::DenormalOperand;
        if (raised & sse_inexact) return Fault::InexactResult;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace flinear::fpenv

// Called by the trampoline, on the faulting thread's own stack.
extern "C" [[noreturn]] void fpenv_raise_fault(std::uint64_t fault) {
    using namespace flinear;
    throw Error(fpenv::error_kind_for(static_cast<fpenv::Fault>(fault)));
}

extern "C" void fpenv_raise_fault_trampoline();

// Entered with the return address into the faulting frame on the stack, as
// after a call, and the fault in RCX. The stack may be 8 bytes off the
// 16-byte alignment of a call (a function without a frame of its own may
// fault), so the trampoline aligns it below a frame pointer and leaves the
// callee's 32 bytes of shadow space.
__asm__(".text\n"
        ".globl fpenv_raise_fault_trampoline\n"
        ".def fpenv_raise_fault_trampoline; .scl 2; .type 32; .endef\n"
        ".seh_proc fpenv_raise_fault_trampoline\n"
        "fpenv_raise_fault_trampoline:\n"
        "    pushq %rbp\n"
        "    .seh_pushreg %rbp\n"
        "    movq %rsp, %rbp\n"
        "    .seh_setframe %rbp, 0\n"
        "    .seh_endprologue\n"
        "    andq $-16, %rsp\n"
        "    subq $32, %rsp\n"
        "    call fpenv_raise_fault\n"
        "    int3\n"
        ".seh_endproc\n");

namespace flinear::fpenv {

namespace {

void* installed_handler = nullptr;

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    CONTEXT& context = *exception->ContextRecord;
    const auto fault = fault_from_exception(exception->ExceptionRecord->ExceptionCode, context.MxCsr);
    if (!fault) return EXCEPTION_CONTINUE_SEARCH;  // not ours: untouched

    // The settings, as load_settings leaves the unit: x87 re-initialised,
    // both control registers loaded, every status flag clear.
    const fpu::Settings settings = fpu::settings_for(fault_detection());
    context.MxCsr = settings.sse_control_status;
    context.FltSave.MxCsr = settings.sse_control_status;
    context.FltSave.ControlWord = settings.x87_control_word;
    context.FltSave.StatusWord = 0;
    context.FltSave.TagWord = x87_all_registers_empty;

    context.Rsp -= sizeof(DWORD64);
    *reinterpret_cast<DWORD64*>(context.Rsp) = context.Rip + 1;
    context.Rcx = static_cast<DWORD64>(*fault);
    context.Rip = reinterpret_cast<DWORD64>(&fpenv_raise_fault_trampoline);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void install_fault_conversion() {
    if (installed_handler) RemoveVectoredExceptionHandler(installed_handler);
    installed_handler = AddVectoredExceptionHandler(1, on_exception);  // 1: first of all handlers
}

}  // namespace flinear::fpenv
