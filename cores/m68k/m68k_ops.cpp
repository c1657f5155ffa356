// The 68000 instruction handlers and the opcode table that selects them.
//
// Each handler is specialised at compile time on operand size and effective
// address mode, so the hot path decodes nothing but register numbers. A
// handler returns the cycles it adds to the opcode's base count (taken
// branches, shift counts, the multiply loop, register lists, exceptions).
//
// Effective-address modes are numbered 0-11 here: 0 Dn, 1 An, 2 (An),
// 3 (An)+, 4 -(An), 5 d16(An), 6 d8(An,Xn), 7 abs.W, 8 abs.L, 9 d16(PC),
// 10 d8(PC,Xn), 11 #imm.
#include "cores/m68k/m68k_core.h"

// Executes 68000 instructions through two tables indexed by the whole opcode: a handler pointer
// and a base cycle count. The build functions at the end instantiate the handler templates and
// store them for each valid opcode, over a default fill of exception handlers, and this has to
// happen before the first instruction runs. At run time the caller has already moved PC past the
// opcode, so a handler pulls its extension words through PC in stream order, changes the shared
// register record and returns extra cycles. The addressing helpers step address registers and
// consume extension words, so a handler calls them once per operand.
m68k_handler m68k_handlers[65536];
uint8_t m68k_cycle_table[65536];

namespace {

// ---------------------------------------------------------------- helpers

template <int SZ> M68_INLINE uint32_t msk(uint32_t v)
{
    if constexpr (SZ == 1) return v & 0xFF;
    else if constexpr (SZ == 2) return v & 0xFFFF;
    else return v;
}

// Looks at one bit and ignores all above it, so callers may pass unmasked sums: for a byte, 0x180
// gives 1.
template <int SZ> M68_INLINE uint32_t msb(uint32_t v) { return (v >> (SZ * 8 - 1)) & 1; }

// The cast through the narrow signed type copies the sign bit upward: byte 0x80 becomes
// 0xFFFFFF80. Bits above the operand size are dropped first.
template <int SZ> M68_INLINE uint32_t sext(uint32_t v)
{
    if constexpr (SZ == 1) return (uint32_t)(int32_t)(int8_t)v;
    else if constexpr (SZ == 2) return (uint32_t)(int32_t)(int16_t)v;
    else return v;
}

template <int SZ> M68_INLINE uint32_t rd(uint32_t a)
{
    if constexpr (SZ == 1) return m68_rd8(a);
    else if constexpr (SZ == 2) return m68_rd16(a);
    else return m68_rd32(a);
}

template <int SZ> M68_INLINE void wr(uint32_t a, uint32_t v)
{
    if constexpr (SZ == 1) m68_wr8(a, v);
    else if constexpr (SZ == 2) m68_wr16(a, v);
    else m68_wr32(a, v);
}

// Byte and word writes keep the rest of the register: writing byte 0xFF to 0x12345678 leaves
// 0x123456FF.
template <int SZ> M68_INLINE void set_d(uint32_t reg, uint32_t v)
{
    if constexpr (SZ == 1) M68_D(reg) = (M68_D(reg) & 0xFFFFFF00) | (v & 0xFF);
    else if constexpr (SZ == 2) M68_D(reg) = (M68_D(reg) & 0xFFFF0000) | (v & 0xFFFF);
    else M68_D(reg) = v;
}

// Tests only the low SZ bytes, and leaves X, V and C to the caller.
template <int SZ> M68_INLINE void set_nz(uint32_t res)
{
    m68k_s.n = msb<SZ>(res);
    m68k_s.z = msk<SZ>(res) == 0;
}

// X is deliberately not touched: logic, move and test instructions keep it for a later ADDX or
// ROXL.
template <int SZ> M68_INLINE void set_logic(uint32_t res)
{
    set_nz<SZ>(res);
    m68k_s.v = 0;
    m68k_s.c = 0;
}

M68_INLINE uint32_t indexed(uint32_t base)
{
    uint32_t ext = m68_fetch16();
    // The top four bits number D0-D7 and A0-A7 in the same order as r[], so they index it
    // directly. Extension word 0x9804 picks r[9], which is A1, at full length (bit 11 set) with
    // displacement 4. This needs a 16-bit value from the read callback.
    uint32_t idx = m68k_s.r[ext >> 12];
    // With bit 11 clear only the low word of the index counts, taken as signed: 0x0001FFFF indexes
    // by -1.
    if (!(ext & 0x800)) idx = (uint32_t)(int32_t)(int16_t)idx;
    return base + (uint32_t)(int32_t)(int8_t)ext + idx;
}

// Byte steps of A7 keep the stack word-aligned.
template <int SZ> M68_INLINE uint32_t step(uint32_t reg)
{
    if constexpr (SZ == 1) return reg == 7 ? 2 : 1;
    else return SZ;
}

// Turns a memory mode into an address, with its side effects on An and PC. Modes 0, 1 and 11 have
// no address and fall to the final 0; callers deal with them before coming here, or are never put
// in the table for them.
template <int SZ, int M> M68_INLINE uint32_t ea_addr(uint32_t reg)
{
    if constexpr (M == 2) return M68_A(reg);
    else if constexpr (M == 3) {
        uint32_t a = M68_A(reg);
        M68_A(reg) = a + step<SZ>(reg);
        return a;
    } else if constexpr (M == 4) {
        // The register is stepped before the access. A byte push on A7 goes from 0x1000 to 0xFFE,
        // not 0xFFF.
        uint32_t a = M68_A(reg) - step<SZ>(reg);
        M68_A(reg) = a;
        return a;
    } else if constexpr (M == 5) {
        uint32_t base = M68_A(reg);
        return base + (uint32_t)(int32_t)(int16_t)m68_fetch16();
    } else if constexpr (M == 6) return indexed(M68_A(reg));
    else if constexpr (M == 7) return (uint32_t)(int32_t)(int16_t)m68_fetch16();
    else if constexpr (M == 8) return m68_fetch32();
    else if constexpr (M == 9) {
        // PC is saved before the fetch moves it, because the displacement counts from its own
        // word. With the opcode at 0x1000 and a displacement of 0x10, the address is 0x1002 + 0x10
        // = 0x1012.
        uint32_t base = m68k_s.pc;
        return base + (uint32_t)(int32_t)(int16_t)m68_fetch16();
    } else if constexpr (M == 10) return indexed(m68k_s.pc);
    else return 0;
}

// Registers and short immediates are cut to the operand size here, but memory values pass through
// as the callback returns them. The callbacks must therefore leave the upper bits clear: MULU, for
// one, multiplies by the value as read.
template <int SZ, int M> M68_INLINE uint32_t read_ea(uint32_t reg)
{
    if constexpr (M == 0) return msk<SZ>(M68_D(reg));
    else if constexpr (M == 1) return msk<SZ>(M68_A(reg));
    else if constexpr (M == 11) {
        // A byte immediate still occupies a whole word, with the value in its low half, so PC
        // moves by 2 for bytes and words and by 4 for longs.
        if constexpr (SZ == 4) return m68_fetch32();
        else return msk<SZ>(m68_fetch16());
    } else return rd<SZ>(ea_addr<SZ, M>(reg));
}

// Read-modify-write on a data-alterable destination: address computed once.
template <int SZ, int M, typename F> M68_INLINE void rmw_ea(uint32_t reg, F f)
{
    // f gets the old value and returns the new one; it may leave rubbish above the operand size,
    // since both kinds of store cut it off. Flags are set inside f. A second address calculation
    // would step (An)+ twice or swallow another extension word.
    if constexpr (M == 0) {
        set_d<SZ>(reg, f(msk<SZ>(M68_D(reg))));
    } else {
        uint32_t a = ea_addr<SZ, M>(reg);
        wr<SZ>(a, f(rd<SZ>(a)));
    }
}

template <int SZ, int M> M68_INLINE void write_ea(uint32_t reg, uint32_t v)
{
    if constexpr (M == 0) set_d<SZ>(reg, v);
    else if constexpr (M == 1) M68_A(reg) = v;
    else wr<SZ>(ea_addr<SZ, M>(reg), v);
}

// MOVE's destination: -(An) costs like (An), written after the source read.
template <int SZ, int M> M68_INLINE void write_dst(uint32_t reg, uint32_t v)
{
    if constexpr (M == 0) set_d<SZ>(reg, v);
    else wr<SZ>(ea_addr<SZ, M>(reg), v);
}

// Adds and sets C and V only; X, N and Z are left to the caller, because ADD and ADDX treat Z
// differently.
template <int SZ> M68_INLINE uint32_t do_add(uint32_t d, uint32_t s, uint32_t x)
{
    uint32_t r = d + s + x;
    // The carry out of the top bit is rebuilt from operands and result, so no wider type is needed
    // for longs. Bytes 0xF0 + 0x20 give 0x10 with C = 1.
    m68k_s.c = msb<SZ>((s & d) | (~r & (s | d)));
    // V is set when both operands differ in sign from the result: bytes 0x7F + 0x01 give 0x80,
    // with V = 1 and C = 0.
    m68k_s.v = msb<SZ>((s ^ r) & (d ^ r));
    return msk<SZ>(r);
}

// Computes d - s - x with C as the borrow. Bytes 0x10 - 0x20 give 0xF0 with C = 1 and V = 0; 0x80
// - 0x01 gives 0x7F with C = 0 and V = 1.
template <int SZ> M68_INLINE uint32_t do_sub(uint32_t d, uint32_t s, uint32_t x)
{
    uint32_t r = d - s - x;
    m68k_s.c = msb<SZ>((s & ~d) | (r & ~d) | (s & r));
    m68k_s.v = msb<SZ>((s ^ d) & (r ^ d));
    return msk<SZ>(r);
}

// CC is the condition field of the opcode, bits 8-11, so the branches take their order from the
// instruction set and can't be rearranged. The signed tests compare N with V: after comparing byte
// 0x80 with 0x01, N = 0 and V = 1, so "less than" (13) holds, as -128 < 1.
template <int CC> M68_INLINE bool cond()
{
    const m68k_state& f = m68k_s;
    if constexpr (CC == 0) return true;
    else if constexpr (CC == 1) return false;
    else if constexpr (CC == 2) return !(f.c | f.z);
    else if constexpr (CC == 3) return (f.c | f.z) != 0;
    else if constexpr (CC == 4) return !f.c;
    else if constexpr (CC == 5) return f.c != 0;
    else if constexpr (CC == 6) return !f.z;
    else if constexpr (CC == 7) return f.z != 0;
    else if constexpr (CC == 8) return !f.v;
    else if constexpr (CC == 9) return f.v != 0;
    else if constexpr (CC == 10) return !f.n;
    else if constexpr (CC == 11) return f.n != 0;
    else if constexpr (CC == 12) return f.n == f.v;
    else if constexpr (CC == 13) return f.n != f.v;
    else if constexpr (CC == 14) return !f.z && f.n == f.v;
    else return f.z || f.n != f.v;
}

// The two register fields of an opcode: bits 9-11 here, bits 0-2 in the next helper. In 0x3481
// they are 2 and 1.
M68_INLINE uint32_t rx(uint32_t op) { return (op >> 9) & 7; }
M68_INLINE uint32_t ry(uint32_t op) { return op & 7; }

M68_INLINE void push32(uint32_t v)
{
    // The value was passed in before A7 moves, so pushing something computed from A7 uses the old
    // pointer.
    M68_SP -= 4;
    m68_wr32(M68_SP, v);
}

M68_INLINE uint32_t pop32(void)
{
    uint32_t v = m68_rd32(M68_SP);
    M68_SP += 4;
    return v;
}

// An exception costs its own total; the handler returns it net of the base.
M68_INLINE int exception_cost(uint32_t op, int total) { return total - m68k_cycle_table[op]; }

// Callers test S before they fetch any extension word, so PC - 2 is still the address of the
// instruction itself. The return value can be negative: RESET has a base of 132, so it gives 34 -
// 132 = -98 and the total comes to 34.
M68_INLINE int privilege_violation(uint32_t op)
{
    m68k_exception(8, m68k_s.pc - 2);
    return exception_cost(op, 34);
}

// ------------------------------------------------------- exception handlers

int op_illegal(uint32_t op)
{
    // The saved PC points at the opcode itself. The table already holds the full 34 cycles, so
    // nothing is added.
    m68k_exception(4, m68k_s.pc - 2);
    return 0;
}

int op_line_a(uint32_t op)
{
    m68k_exception(10, m68k_s.pc - 2);
    return 0;
}

int op_line_f(uint32_t op)
{
    m68k_exception(11, m68k_s.pc - 2);
    return 0;
}

// ------------------------------------------------------------- arithmetic

// OR, AND, EOR, ADD, SUB, CMP: the operation picked by KIND.
enum { K_OR, K_AND, K_EOR, K_ADD, K_SUB, K_CMP };

// Sets the flags and returns the value to store. ADD and SUB copy C into X; the logic operations
// and CMP leave X alone. CMP hands back d unchanged.
template <int SZ, int KIND> M68_INLINE uint32_t alu(uint32_t d, uint32_t s)
{
    if constexpr (KIND == K_OR) {
        uint32_t r = d | s;
        set_logic<SZ>(r);
        return r;
    } else if constexpr (KIND == K_AND) {
        uint32_t r = d & s;
        set_logic<SZ>(r);
        return r;
    } else if constexpr (KIND == K_EOR) {
        uint32_t r = d ^ s;
        set_logic<SZ>(r);
        return r;
    } else if constexpr (KIND == K_ADD) {
        uint32_t r = do_add<SZ>(d, s, 0);
        m68k_s.x = m68k_s.c;
        set_nz<SZ>(r);
        return r;
    } else if constexpr (KIND == K_SUB) {
        uint32_t r = do_sub<SZ>(d, s, 0);
        m68k_s.x = m68k_s.c;
        set_nz<SZ>(r);
        return r;
    } else {
        uint32_t r = do_sub<SZ>(d, s, 0);
        set_nz<SZ>(r);
        return d;
    }
}

// <ea>,Dn
template <int KIND, int SZ, int M> int op_alu_er(uint32_t op)
{
    uint32_t s = read_ea<SZ, M>(ry(op));
    uint32_t reg = rx(op);
    uint32_t r = alu<SZ, KIND>(msk<SZ>(M68_D(reg)), s);
    // CMP has done its work in the flags, so the store is left out.
    if constexpr (KIND != K_CMP) set_d<SZ>(reg, r);
    return 0;
}

// Dn,<ea>
template <int KIND, int SZ, int M> int op_alu_re(uint32_t op)
{
    uint32_t s = msk<SZ>(M68_D(rx(op)));
    rmw_ea<SZ, M>(ry(op), [s](uint32_t d) { return alu<SZ, KIND>(d, s); });
    return 0;
}

// #imm,<ea>
template <int KIND, int SZ, int M> int op_alu_imm(uint32_t op)
{
    // The immediate follows the opcode directly, so it must be fetched before any extension words
    // of the destination.
    uint32_t s = read_ea<SZ, 11>(0);
    if constexpr (KIND == K_CMP) {
        // CMPI only reads. Going through rmw_ea would write the operand back, and the memory
        // callback would see it.
        uint32_t d = read_ea<SZ, M>(ry(op));
        alu<SZ, K_CMP>(d, s);
    } else {
        rmw_ea<SZ, M>(ry(op), [s](uint32_t d) { return alu<SZ, KIND>(d, s); });
    }
    return 0;
}

// ADDA, SUBA, CMPA: the source sign-extended to 32 bits, no flags but CMPA's.
template <int KIND, int SZ, int M> int op_alu_a(uint32_t op)
{
    // The source is read before An is used, so with (A0)+ as source and A0 as destination the
    // operand is added to the stepped A0. A word source of 0x8000 adds 0xFFFF8000, that is, takes
    // away 32768.
    uint32_t s = sext<SZ>(read_ea<SZ, M>(ry(op)));
    uint32_t reg = rx(op);
    if constexpr (KIND == K_ADD) M68_A(reg) += s;
    else if constexpr (KIND == K_SUB) M68_A(reg) -= s;
    else {
        // CMPA compares all 32 bits for both sizes, and X stays as it was.
        uint32_t d = M68_A(reg);
        uint32_t r = do_sub<4>(d, s, 0);
        set_nz<4>(r);
    }
    return 0;
}

template <int ADD, int SZ, int M> int op_addq(uint32_t op)
{
    // A field of 0 stands for 8: 0 - 1 masked to three bits is 7, plus 1 is 8. A field of 3 gives
    // 2 + 1 = 3.
    uint32_t q = ((op >> 9) - 1) & 7;
    q += 1;
    // On an address register the whole 32 bits change, whatever the size, and no flags are set.
    if constexpr (M == 1) {
        if constexpr (ADD) M68_A(ry(op)) += q;
        else M68_A(ry(op)) -= q;
    } else {
        rmw_ea<SZ, M>(ry(op), [q](uint32_t d) { return alu<SZ, ADD ? K_ADD : K_SUB>(d, q); });
    }
    return 0;
}

// ADDX, SUBX: Z only ever cleared.
template <int ADD, int SZ> M68_INLINE uint32_t addx(uint32_t d, uint32_t s)
{
    uint32_t r = ADD ? do_add<SZ>(d, s, m68k_s.x) : do_sub<SZ>(d, s, m68k_s.x);
    m68k_s.x = m68k_s.c;
    m68k_s.n = msb<SZ>(r);
    // A zero result leaves Z as it was. Software sets Z before a chain of ADDX or SUBX, and it
    // survives only if every part came out zero.
    if (r) m68k_s.z = 0;
    return r;
}

template <int ADD, int SZ, int MEM> int op_addx(uint32_t op)
{
    if constexpr (MEM) {
        // Source first, then destination, each stepped down before its access. With A0 = 0x1004 as
        // both registers and a long size, the source is at 0x1000 and the destination at 0xFFC.
        uint32_t s = rd<SZ>(ea_addr<SZ, 4>(ry(op)));
        uint32_t a = ea_addr<SZ, 4>(rx(op));
        wr<SZ>(a, addx<ADD, SZ>(rd<SZ>(a), s));
    } else {
        uint32_t reg = rx(op);
        set_d<SZ>(reg, addx<ADD, SZ>(msk<SZ>(M68_D(reg)), msk<SZ>(M68_D(ry(op)))));
    }
    return 0;
}

template <int SZ> int op_cmpm(uint32_t op)
{
    // The source steps first, so naming the same register twice compares two neighbouring items:
    // the first is the source, the second the destination.
    uint32_t s = rd<SZ>(ea_addr<SZ, 3>(ry(op)));
    uint32_t d = rd<SZ>(ea_addr<SZ, 3>(rx(op)));
    alu<SZ, K_CMP>(d, s);
    return 0;
}

// NEG, NEGX, NOT, CLR
enum { U_NEGX, U_CLR, U_NEG, U_NOT };

// CLR sets fixed flags and keeps X; the other three go through one read-modify-write. NEG is 0 -
// d, so C and X are set for every operand but zero, and byte 0x80 negates to itself with V set.
// NEGX reuses the SUBX helper and so inherits its sticky Z.
template <int KIND, int SZ, int M> int op_unary(uint32_t op)
{
    if constexpr (KIND == U_CLR) {
        // The 68000 reads the operand before clearing it.
        if constexpr (M == 0) set_d<SZ>(ry(op), 0);
        else {
            uint32_t a = ea_addr<SZ, M>(ry(op));
            rd<SZ>(a);
            wr<SZ>(a, 0);
        }
        m68k_s.n = 0;
        m68k_s.z = 1;
        m68k_s.v = 0;
        m68k_s.c = 0;
    } else {
        rmw_ea<SZ, M>(ry(op), [](uint32_t d) {
            if constexpr (KIND == U_NOT) {
                uint32_t r = msk<SZ>(~d);
                set_logic<SZ>(r);
                return r;
            } else if constexpr (KIND == U_NEG) {
                uint32_t r = do_sub<SZ>(0, d, 0);
                m68k_s.x = m68k_s.c;
                set_nz<SZ>(r);
                return r;
            } else {
                return addx<0, SZ>(0, d);
            }
        });
    }
    return 0;
}

template <int SZ, int M> int op_tst(uint32_t op)
{
    set_logic<SZ>(read_ea<SZ, M>(ry(op)));
    return 0;
}

template <int M> int op_tas(uint32_t op)
{
    // The flags describe the byte before bit 7 is set: an operand of 0 gives Z = 1 and becomes
    // 0x80.
    rmw_ea<1, M>(ry(op), [](uint32_t d) {
        set_logic<1>(d);
        return d | 0x80;
    });
    return 0;
}

template <int SZ, int MS, int MD> int op_move(uint32_t op)
{
    // The source is finished, extension words and register steps included, before the destination
    // address is worked out. That is the order of the words in the instruction.
    uint32_t v = read_ea<SZ, MS>(ry(op));
    // MOVEA fills the whole register with the sign-extended value and sets no flags.
    if constexpr (MD == 1) {
        M68_A(rx(op)) = sext<SZ>(v);
    } else {
        write_dst<SZ, MD>(rx(op), v);
        set_logic<SZ>(v);
    }
    return 0;
}

int op_moveq(uint32_t op)
{
    // The data is the opcode's low byte, signed: 0x72FF loads D1 with 0xFFFFFFFF and sets N.
    uint32_t v = (uint32_t)(int32_t)(int8_t)op;
    M68_D(rx(op)) = v;
    m68k_s.n = v >> 31;
    m68k_s.z = v == 0;
    m68k_s.v = 0;
    m68k_s.c = 0;
    return 0;
}

// ------------------------------------------------------- multiply, divide

template <int SIGNED, int M> int op_mul(uint32_t op)
{
    uint32_t s = read_ea<2, M>(ry(op));
    uint32_t reg = rx(op);
    uint32_t r;
    int extra;
    if constexpr (SIGNED) {
        // The product of two signed words fits 32 bits; the largest, -32768 squared, is
        // 0x40000000. This is why V is cleared without a test below.
        r = (uint32_t)((int32_t)(int16_t)M68_D(reg) * (int32_t)(int16_t)s);
        // Bit changes of the sign-extended source, from a 0 below bit 0 up to
        // its highest set bit.
        uint32_t x = (uint32_t)(int32_t)(int16_t)s;
        uint32_t changes = x ^ (x << 1);
        int q = __builtin_popcount(changes);
        if (x && !(x >> 31)) q -= 1;   // the 1-to-0 change above the highest set bit
        extra = 2 * q;
    } else {
        r = (M68_D(reg) & 0xFFFF) * s;
        // Two cycles for each set bit of the source: 0xFFFF adds 32 to the base of 38, which makes
        // 70 before the address time.
        extra = 2 * __builtin_popcount(s);
    }
    // The full 32-bit product replaces the register, although only its low word was an operand.
    M68_D(reg) = r;
    m68k_s.n = r >> 31;
    m68k_s.z = r == 0;
    m68k_s.v = 0;
    m68k_s.c = 0;
    return extra;
}

// Both callers return straight after this without writing Dn, so the dividend survives an
// overflow.
M68_INLINE void divide_overflow(void)
{
    m68k_s.n = 1;
    m68k_s.z = 0;
    m68k_s.v = 1;
    m68k_s.c = 0;
}

// Divides the 32-bit register by a 16-bit operand and packs the remainder into the high word and
// the quotient into the low one. There are three ways out: the zero-divide exception, an overflow
// that leaves Dn alone, and the normal store.
template <int SIGNED, int M> int op_div(uint32_t op)
{
    uint32_t s = read_ea<2, M>(ry(op));
    uint32_t reg = rx(op);
    if (s == 0) {
        // The flags are cleared before the exception, as the SR pushed there should already carry
        // them.
        m68k_s.n = 0;
        m68k_s.z = 0;
        m68k_s.v = 0;
        m68k_s.c = 0;
        m68k_exception(5, m68k_s.pc);
        // The subtracted 158 and 140 are the base counts that build_muldiv_bcd stores for the two
        // divides; a change there has to be repeated here.
        return 38 - (SIGNED ? 158 : 140);   // 38 + EA in place of the divide's count
    }
    if constexpr (SIGNED) {
        // The 64-bit types matter for 0x80000000 / -1, which overflows in 32 bits. Here it gives
        // 2147483648, and the range check turns it into a plain overflow.
        int64_t dividend = (int32_t)M68_D(reg);
        int64_t divisor = (int16_t)s;
        int64_t q = dividend / divisor;
        int64_t rem = dividend % divisor;
        if (q < -32768 || q > 32767) {
            divide_overflow();
            return 0;
        }
        // C++ division truncates toward zero and the remainder takes the sign of the dividend: -7
        // / 2 gives quotient -3 and remainder -1, stored as 0xFFFFFFFD.
        M68_D(reg) = ((uint32_t)rem & 0xFFFF) << 16 | ((uint32_t)q & 0xFFFF);
        m68k_s.n = ((uint32_t)q >> 15) & 1;
        m68k_s.z = (q & 0xFFFF) == 0;
    } else {
        uint32_t dividend = M68_D(reg);
        uint32_t q = dividend / s;
        uint32_t rem = dividend % s;
        if (q > 0xFFFF) {
            divide_overflow();
            return 0;
        }
        // 100000 / 7 is 14285 with remainder 5, stored as 0x000537CD. The check above guarantees
        // that q can't spill into the remainder's half.
        M68_D(reg) = rem << 16 | q;
        m68k_s.n = (q >> 15) & 1;
        m68k_s.z = q == 0;
    }
    m68k_s.v = 0;
    m68k_s.c = 0;
    return 0;
}

// ------------------------------------------------------------------- BCD

M68_INLINE uint32_t bcd_add(uint32_t d, uint32_t s)
{
    // Adds in binary, then adds 6 to each decimal digit that needs it. For 0x45 + 0x38 the raw sum
    // is 0x7D; the low digit D is above 9, so the correction is 0x06 and the result 0x83.
    uint32_t x = m68k_s.x;
    uint32_t ss = s + d + x;
    // Binary carries out of bits 3 and 7, the case where a digit sum passed 15.
    uint32_t bc = ((s & d) | (~ss & d) | (s & ~ss)) & 0x88;
    // Digits above 9 without such a carry: adding 6 to both digits shows which one runs over into
    // the next. The shift moves the marks to the same places, 0x08 and 0x80.
    uint32_t dc = (((ss + 0x66) ^ ss) & 0x110) >> 1;
    // Turns each mark into a 6 in its digit: 0x88 - 0x22 = 0x66, and 0x08 - 0x02 = 0x06.
    uint32_t corf = (bc | dc) - ((bc | dc) >> 2);
    uint32_t res = ss + corf;
    // The carry comes from the binary sum or from the correction. For 0x95 + 0x10 the raw 0xA5
    // becomes 0x105, bit 7 drops from 1 to 0, and C and X are set.
    m68k_s.c = m68k_s.x = ((bc | (ss & ~res)) >> 7) & 1;
    m68k_s.v = ((~ss & res) >> 7) & 1;
    res &= 0xFF;
    m68k_s.n = res >> 7;
    if (res) m68k_s.z = 0;
    return res;
}

M68_INLINE uint32_t bcd_sub(uint32_t d, uint32_t s)
{
    uint32_t x = m68k_s.x;
    // The same scheme for subtraction, but only a digit that borrowed is corrected. 0x42 - 0x15 is
    // 0x2D in binary with a borrow from the low digit, and taking off 6 gives 0x27.
    uint32_t dd = d - s - x;
    uint32_t bc = ((~d & s) | (dd & ~d) | (dd & s)) & 0x88;
    uint32_t corf = bc - (bc >> 2);
    uint32_t res = dd - corf;
    m68k_s.c = m68k_s.x = ((bc | (~dd & res)) >> 7) & 1;
    m68k_s.v = ((dd & ~res) >> 7) & 1;
    res &= 0xFF;
    m68k_s.n = res >> 7;
    if (res) m68k_s.z = 0;
    return res;
}

template <int ADD, int MEM> int op_bcd(uint32_t op)
{
    if constexpr (MEM) {
        // The same order as the memory form of ADDX: source, then destination, both stepped down
        // first.
        uint32_t s = rd<1>(ea_addr<1, 4>(ry(op)));
        uint32_t a = ea_addr<1, 4>(rx(op));
        uint32_t d = rd<1>(a);
        wr<1>(a, ADD ? bcd_add(d, s) : bcd_sub(d, s));
    } else {
        uint32_t reg = rx(op);
        uint32_t d = M68_D(reg) & 0xFF, s = M68_D(ry(op)) & 0xFF;
        set_d<1>(reg, ADD ? bcd_add(d, s) : bcd_sub(d, s));
    }
    return 0;
}

template <int M> int op_nbcd(uint32_t op)
{
    // Subtracts from zero, with X as borrow: 0x01 with X clear gives 0x99 and sets C and X.
    rmw_ea<1, M>(ry(op), [](uint32_t d) { return bcd_sub(0, d); });
    return 0;
}

// -------------------------------------------------------- bit operations

enum { B_TST, B_CHG, B_CLR, B_SET };

template <int KIND, int M> M68_INLINE void bitop(uint32_t op, uint32_t bit)
{
    if constexpr (M == 0) {
        // A data register has 32 bits to choose from, a memory operand 8: bit number 10 means bit
        // 10 of Dn but bit 2 of a byte. Masking also keeps the shifts within range.
        bit &= 31;
        uint32_t reg = ry(op);
        uint32_t d = M68_D(reg);
        // Z shows the bit as it was before the change. The other flags stay as they are.
        m68k_s.z = !((d >> bit) & 1);
        if constexpr (KIND == B_CHG) M68_D(reg) = d ^ (1u << bit);
        else if constexpr (KIND == B_CLR) M68_D(reg) = d & ~(1u << bit);
        else if constexpr (KIND == B_SET) M68_D(reg) = d | (1u << bit);
    } else {
        bit &= 7;
        // BTST must not write, and it also accepts PC-relative operands and, in the register form,
        // an immediate, which have no place to store to.
        if constexpr (KIND == B_TST) {
            uint32_t d = read_ea<1, M>(ry(op));
            m68k_s.z = !((d >> bit) & 1);
        } else {
            rmw_ea<1, M>(ry(op), [bit](uint32_t d) {
                m68k_s.z = !((d >> bit) & 1);
                if constexpr (KIND == B_CHG) return d ^ (1u << bit);
                else if constexpr (KIND == B_CLR) return d & ~(1u << bit);
                else return d | (1u << bit);
            });
        }
    }
}

template <int KIND, int M> int op_bit_reg(uint32_t op)
{
    bitop<KIND, M>(op, M68_D(rx(op)));
    return 0;
}

template <int KIND, int M> int op_bit_imm(uint32_t op)
{
    // The bit number's word comes before the operand's extension words, so it is fetched first.
    uint32_t bit = m68_fetch16() & 0xFF;
    bitop<KIND, M>(op, bit);
    return 0;
}

template <int TO_MEM, int SZ> int op_movep(uint32_t op)
{
    // Moves a register through every second byte address, highest byte first. With D0 = 0x11223344
    // and address 0x1001, a long store puts 0x11, 0x22, 0x33 and 0x44 at 0x1001, 0x1003, 0x1005
    // and 0x1007. No flags change.
    uint32_t a = M68_A(ry(op)) + (uint32_t)(int32_t)(int16_t)m68_fetch16();
    uint32_t reg = rx(op);
    if constexpr (TO_MEM) {
        uint32_t d = M68_D(reg);
        if constexpr (SZ == 4) {
            m68_wr8(a, d >> 24);
            m68_wr8(a + 2, d >> 16);
            a += 4;
        }
        m68_wr8(a, d >> 8);
        m68_wr8(a + 2, d);
    } else {
        uint32_t v = 0;
        for (int i = 0; i < SZ; i++) v = v << 8 | m68_rd8(a + 2 * i);
        // A word load leaves the register's upper half as it was.
        set_d<SZ>(reg, v);
    }
    return 0;
}

// ---------------------------------------------------------------- shifts

enum { S_AS, S_LS, S_ROX, S_RO };

// One shift or rotate of v by cnt (0-63) places; sets every flag it touches.
template <int TYPE, int LEFT, int SZ> M68_INLINE uint32_t shift(uint32_t v, uint32_t cnt)
{
    constexpr uint32_t BITS = SZ * 8;
    v = msk<SZ>(v);
    uint32_t r;
    if constexpr (TYPE == S_AS) {
        // Zero is a case of its own: C is cleared and X kept, and the general formula would shift
        // a long by 32, which C++ leaves undefined.
        if (cnt == 0) {
            r = v;
            m68k_s.c = 0;
            m68k_s.v = 0;
        } else if constexpr (LEFT) {
            if (cnt >= BITS) {
                r = 0;
                // At exactly BITS places the last bit out is the old bit 0; beyond that only zeros
                // come out.
                m68k_s.c = m68k_s.x = cnt == BITS ? v & 1 : 0;
                // Any set bit passes through the sign place on its way out and leaves a 0 there,
                // so a nonzero operand always changed the sign.
                m68k_s.v = v != 0;
            } else {
                r = msk<SZ>(v << cnt);
                m68k_s.c = m68k_s.x = (v >> (BITS - cnt)) & 1;
                // V: any change of the sign bit while shifting.
                uint32_t top = msk<SZ>(~0u << (BITS - 1 - cnt));
                // top covers the cnt + 1 highest bits, the ones that stand in the sign place at
                // some moment. Byte 0x40 shifted once gives top 0xC0 and t 0x40, a mixture, so V
                // is set; 0xC0 gives t equal to top, so V stays clear.
                uint32_t t = v & top;
                m68k_s.v = t != 0 && t != top;
            }
        } else {
            // Widening with the sign first lets the 32-bit arithmetic shift bring in sign bits for
            // bytes and words too.
            uint32_t sv = sext<SZ>(v);
            if (cnt >= BITS) {
                // With every operand bit gone the result is all sign, 0 or all ones, and C and X
                // hold the sign as well.
                r = msk<SZ>((uint32_t)((int32_t)sv >> 31));
                m68k_s.c = m68k_s.x = sv >> 31;
            } else {
                r = msk<SZ>((uint32_t)((int32_t)sv >> cnt));
                m68k_s.c = m68k_s.x = (sv >> (cnt - 1)) & 1;
            }
            m68k_s.v = 0;
        }
    } else if constexpr (TYPE == S_LS) {
        m68k_s.v = 0;
        if (cnt == 0) {
            r = v;
            m68k_s.c = 0;
        } else if (cnt > BITS) {
            r = 0;
            m68k_s.c = m68k_s.x = 0;
        } else if constexpr (LEFT) {
            // The test for BITS avoids a 32-place shift of a long, but the last bit out still
            // counts: byte 0x01 shifted left by 8 gives 0 with C and X set.
            r = cnt == BITS ? 0 : msk<SZ>(v << cnt);
            m68k_s.c = m68k_s.x = (v >> (BITS - cnt)) & 1;
        } else {
            r = cnt == BITS ? 0 : v >> cnt;
            m68k_s.c = m68k_s.x = (v >> (cnt - 1)) & 1;
        }
    } else if constexpr (TYPE == S_RO) {
        m68k_s.v = 0;
        if (cnt == 0) {
            r = v;
            m68k_s.c = 0;
        } else {
            // Whole turns change nothing, but the count itself was not zero, so C is still loaded
            // from the result: rotating byte 0x01 left by 8 keeps 0x01 and sets C. X is not
            // involved.
            uint32_t n = cnt & (BITS - 1);
            if constexpr (LEFT) {
                r = n ? msk<SZ>(v << n | v >> (BITS - n)) : v;
                // The bit last rotated out has just arrived at the other end: bit 0 going left,
                // the top bit going right.
                m68k_s.c = r & 1;
            } else {
                r = n ? msk<SZ>(v >> n | v << (BITS - n)) : v;
                m68k_s.c = msb<SZ>(r);
            }
        }
    } else {
        m68k_s.v = 0;
        // X takes part as one more bit, so a full turn is 9, 17 or 33 places, not 8, 16 or 32.
        uint32_t n = cnt % (BITS + 1);
        if (n == 0) {
            r = v;
        } else {
            // Rotate through X as a (BITS + 1)-bit quantity.
            uint64_t w = (uint64_t)m68k_s.x << BITS | v;
            // Byte 0x80 with X = 0, rotated left once, goes from 0x080 to 0x100: the result is 0
            // and X becomes 1. The 64-bit type is needed because a long with X takes 33 bits.
            uint64_t all = (1ull << (BITS + 1)) - 1;
            if constexpr (LEFT) w = ((w << n) | (w >> (BITS + 1 - n))) & all;
            else w = ((w >> n) | (w << (BITS + 1 - n))) & all;
            r = (uint32_t)w & msk<SZ>(~0u);
            m68k_s.x = (uint32_t)(w >> BITS) & 1;
        }
        // Runs for a count of 0 too: unlike the other shifts, C then takes the value of X and is
        // not cleared.
        m68k_s.c = m68k_s.x;
    }
    set_nz<SZ>(r);
    return r;
}

// Register shifts: IR 0 takes the count 1-8 from the opcode, IR 1 from Dn mod 64.
template <int TYPE, int LEFT, int SZ, int IR> int op_shift_reg(uint32_t op)
{
    // The three-bit field is a count, where 0 means 8, or the number of the register that holds
    // it.
    uint32_t cnt;
    if constexpr (IR) cnt = M68_D(rx(op)) & 63;
    else cnt = ((rx(op) - 1) & 7) + 1;
    uint32_t reg = ry(op);
    set_d<SZ>(reg, shift<TYPE, LEFT, SZ>(M68_D(reg), cnt));
    // Time follows the full count, even where the result repeats: a rotate by 40 costs 80 extra
    // cycles.
    return (int)(2 * cnt);
}

template <int TYPE, int LEFT, int M> int op_shift_mem(uint32_t op)
{
    rmw_ea<2, M>(ry(op), [](uint32_t d) { return shift<TYPE, LEFT, 2>(d, 1); });
    return 0;
}

// ------------------------------------------------------- program control

template <int CC> int op_bcc(uint32_t op)
{
    // Displacements count from the word after the opcode. For 0x66FC at 0x1000 the base is 0x1002
    // and the displacement -4, so a taken branch goes to 0xFFE.
    uint32_t base = m68k_s.pc;
    uint32_t disp = (uint32_t)(int32_t)(int8_t)op;
    int word = disp == 0;
    if (word) disp = (uint32_t)(int32_t)(int16_t)m68_fetch16();
    if constexpr (CC == 1) {   // BSR
        // Pushed after the word displacement has been fetched, so the subroutine returns past it.
        push32(m68k_s.pc);
        m68k_s.pc = base + disp;
        return 0;
    } else {
        if (cond<CC>()) {
            m68k_s.pc = base + disp;
            return 0;
        }
        // Against the base of 10, a branch not taken costs 8 with a byte displacement and 12 with
        // a word. PC already stands on the next instruction.
        return word ? 2 : -2;
    }
}

template <int CC> int op_dbcc(uint32_t op)
{
    // A true condition ends the loop without touching the counter; the displacement word is
    // stepped over, not read.
    if (cond<CC>()) {
        m68k_s.pc += 2;
        return 2;
    }
    uint32_t reg = ry(op);
    // Only the low word counts, and the loop ends when it wraps from 0 to 0xFFFF. A counter of 3
    // therefore gives four passes.
    uint32_t cnt = (M68_D(reg) - 1) & 0xFFFF;
    set_d<2>(reg, cnt);
    if (cnt == 0xFFFF) {
        m68k_s.pc += 2;
        return 4;
    }
    uint32_t base = m68k_s.pc;
    m68k_s.pc = base + (uint32_t)(int32_t)(int16_t)m68_fetch16();
    return 0;
}

template <int CC, int M> int op_scc(uint32_t op)
{
    bool t = cond<CC>();
    if constexpr (M == 0) {
        set_d<1>(ry(op), t ? 0xFF : 0);
        return t ? 2 : 0;
    } else {
        // The destination is read before it is written, and the read callback sees that access.
        uint32_t a = ea_addr<1, M>(ry(op));
        m68_rd8(a);
        m68_wr8(a, t ? 0xFF : 0);
        return 0;
    }
}

template <int M> int op_jmp(uint32_t op)
{
    m68k_s.pc = ea_addr<4, M>(ry(op));
    return 0;
}

template <int M> int op_jsr(uint32_t op)
{
    // The target comes first: working it out consumes the extension words, which the return
    // address must lie beyond, and it may itself depend on A7.
    uint32_t a = ea_addr<4, M>(ry(op));
    push32(m68k_s.pc);
    m68k_s.pc = a;
    return 0;
}

template <int M> int op_lea(uint32_t op)
{
    M68_A(rx(op)) = ea_addr<4, M>(ry(op));
    return 0;
}

template <int M> int op_pea(uint32_t op)
{
    // The address is complete before A7 moves, so an operand relative to A7 uses its value before
    // the push.
    push32(ea_addr<4, M>(ry(op)));
    return 0;
}

int op_rts(uint32_t op)
{
    m68k_s.pc = pop32();
    return 0;
}

int op_rtr(uint32_t op)
{
    // Only the five flag bits of the popped word are used; S, T and the interrupt mask stay, so
    // this needs no privilege.
    uint32_t ccr = m68_rd16(M68_SP);
    M68_SP += 2;
    m68_set_ccr(ccr);
    m68k_s.pc = pop32();
    return 0;
}

int op_rte(uint32_t op)
{
    if (!m68k_s.s) return privilege_violation(op);
    uint32_t sr = m68_rd16(M68_SP);
    uint32_t pc = m68_rd32(M68_SP + 2);
    // The whole frame is taken off before SR is loaded. If the new SR clears S, A7 is swapped for
    // the user pointer, and a later step would move the wrong stack.
    M68_SP += 6;
    m68k_s.pc = pc;
    m68_set_sr(sr);
    return 0;
}

int op_link(uint32_t op)
{
    uint32_t reg = ry(op);
    // LINK A7 stores A7 as it was before the push.
    uint32_t v = M68_A(reg);
    // With A7 = 0x1000 and LINK A6,#-8, the old A6 goes to 0xFFC, A6 becomes 0xFFC and A7 ends at
    // 0xFF4.
    uint32_t sp = M68_SP - 4;
    m68_wr32(sp, v);
    M68_A(reg) = sp;
    M68_SP = sp + (uint32_t)(int32_t)(int16_t)m68_fetch16();
    return 0;
}

int op_unlk(uint32_t op)
{
    uint32_t reg = ry(op);
    uint32_t sp = M68_A(reg);
    uint32_t v = m68_rd32(sp);
    // A7 is set before An, so UNLK A7 ends with the popped value in it.
    M68_SP = sp + 4;
    M68_A(reg) = v;
    return 0;
}

int op_trap(uint32_t op)
{
    // TRAP #0-#15 use vectors 32-47, and the frame returns to the next instruction.
    m68k_exception(32 + (op & 15), m68k_s.pc);
    return 0;
}

int op_trapv(uint32_t op)
{
    // Costs 4 when V is clear; the trap adds 30 to make 34.
    if (!m68k_s.v) return 0;
    m68k_exception(7, m68k_s.pc);
    return 30;
}

template <int M> int op_chk(uint32_t op)
{
    int32_t bound = (int16_t)read_ea<2, M>(ry(op));
    int32_t v = (int16_t)M68_D(rx(op));
    m68k_s.z = v == 0;
    m68k_s.v = 0;
    m68k_s.c = 0;
    if (v < 0 || v > bound) {
        // The trap costs 38 plus the EA time; 40 when below zero, unless the
        // 16-bit difference to the bound looks positive (the chip tests that first).
        m68k_s.n = v < 0;
        // With bound 10, a value of -1 is slow and totals 40, while 20 totals 38. With value
        // -32768 and bound 1 the difference wraps to +32767, so that one takes the short time as
        // well.
        int slow = v <= bound && (int16_t)(v - bound) <= 0;
        m68k_exception(6, m68k_s.pc);
        return slow ? 30 : 28;
    }
    m68k_s.n = 0;
    return 0;
}

// -------------------------------------------------------- status register

int op_andi_ccr(uint32_t op)
{
    // Only the low five bits reach the flags, so the rest of SR stays whatever the immediate
    // holds.
    m68_set_ccr(m68_get_sr() & m68_fetch16());
    return 0;
}

int op_ori_ccr(uint32_t op)
{
    m68_set_ccr(m68_get_sr() | m68_fetch16());
    return 0;
}

int op_eori_ccr(uint32_t op)
{
    m68_set_ccr(m68_get_sr() ^ m68_fetch16());
    return 0;
}

template <int KIND> int op_logic_sr(uint32_t op)
{
    // Tested before the immediate is fetched, since privilege_violation takes PC - 2 as the
    // address of this instruction.
    if (!m68k_s.s) return privilege_violation(op);
    uint32_t imm = m68_fetch16();
    uint32_t sr = m68_get_sr();
    if constexpr (KIND == K_AND) sr &= imm;
    else if constexpr (KIND == K_OR) sr |= imm;
    else sr ^= imm;
    // May clear S, in which case A7 is the user stack pointer from here on.
    m68_set_sr(sr);
    return 0;
}

template <int M> int op_move_from_sr(uint32_t op)
{
    // There is no privilege test: on the 68000 user programs may read SR.
    uint32_t sr = m68_get_sr();
    if constexpr (M == 0) set_d<2>(ry(op), sr);
    else {
        uint32_t a = ea_addr<2, M>(ry(op));
        m68_rd16(a);
        m68_wr16(a, sr);
    }
    return 0;
}

template <int M> int op_move_to_ccr(uint32_t op)
{
    m68_set_ccr(read_ea<2, M>(ry(op)));
    return 0;
}

template <int M> int op_move_to_sr(uint32_t op)
{
    if (!m68k_s.s) return privilege_violation(op);
    // The operand is read in full before SR changes, so a step of A7 in (A7)+ falls on the
    // supervisor stack, before any swap.
    m68_set_sr(read_ea<2, M>(ry(op)));
    return 0;
}

int op_move_to_usp(uint32_t op)
{
    if (!m68k_s.s) return privilege_violation(op);
    // In supervisor state A7 is the other pointer, so the user's lies in the record and is written
    // there.
    m68k_s.usp = M68_A(ry(op));
    return 0;
}

int op_move_from_usp(uint32_t op)
{
    if (!m68k_s.s) return privilege_violation(op);
    M68_A(ry(op)) = m68k_s.usp;
    return 0;
}

int op_reset(uint32_t op)
{
    // In supervisor state the instruction only spends its 132 base cycles; no callback tells the
    // embedder about it.
    if (!m68k_s.s) return privilege_violation(op);
    return 0;
}

int op_nop(uint32_t op) { return 0; }

int op_stop(uint32_t op)
{
    if (!m68k_s.s) return privilege_violation(op);
    // PC is already past the immediate, so execution resumes at the next instruction. The stopped
    // mark ends the loop in m68k_execute.
    m68_set_sr(m68_fetch16());
    m68k_s.stopped = 1;
    return 0;
}

// ----------------------------------------------------------- register ops

int op_swap(uint32_t op)
{
    uint32_t reg = ry(op);
    uint32_t v = M68_D(reg);
    v = v << 16 | v >> 16;
    M68_D(reg) = v;
    set_logic<4>(v);
    return 0;
}

template <int SZ> int op_ext(uint32_t op)
{
    uint32_t reg = ry(op);
    if constexpr (SZ == 2) {
        // 0x80 becomes 0xFF80 in the low word; the upper half of the register stays.
        uint32_t v = sext<1>(M68_D(reg)) & 0xFFFF;
        set_d<2>(reg, v);
        set_logic<2>(v);
    } else {
        uint32_t v = sext<2>(M68_D(reg));
        M68_D(reg) = v;
        set_logic<4>(v);
    }
    return 0;
}

// EXG: the two register numbers are indexes into r[] chosen by the opmode.
template <int XA, int YA> int op_exg(uint32_t op)
{
    uint32_t i = rx(op) + (XA ? 8 : 0), j = ry(op) + (YA ? 8 : 0);
    uint32_t t = m68k_s.r[i];
    m68k_s.r[i] = m68k_s.r[j];
    m68k_s.r[j] = t;
    return 0;
}

// MOVEM registers to memory; -(An) walks the list from A7 down to D0.
template <int SZ, int M> int op_movem_rm(uint32_t op)
{
    uint32_t list = m68_fetch16();
    int n = 0;
    if constexpr (M == 4) {
        uint32_t reg = ry(op);
        // The address is kept in a local until the end, so if An itself is in the list, its value
        // from before the instruction is stored.
        uint32_t a = M68_A(reg);
        for (int i = 15; i >= 0; i--) {
            // The list is mirrored for this mode: bit 0 is A7 and bit 15 is D0. Walking down from
            // A7 leaves D0 at the lowest address, the same layout as in the other modes.
            if (list & (1u << (15 - i))) {
                a -= SZ;
                wr<SZ>(a, m68k_s.r[i]);
                n++;
            }
        }
        M68_A(reg) = a;
    } else {
        uint32_t a = ea_addr<SZ, M>(ry(op));
        for (int i = 0; i < 16; i++) {
            if (list & (1u << i)) {
                wr<SZ>(a, m68k_s.r[i]);
                a += SZ;
                n++;
            }
        }
    }
    // Four cycles for each word moved: three long registers add 24.
    return n * (SZ == 4 ? 8 : 4);
}

// MOVEM memory to registers; words are sign-extended into whole registers.
template <int SZ, int M> int op_movem_mr(uint32_t op)
{
    uint32_t list = m68_fetch16();
    uint32_t reg = ry(op);
    // For (An)+ the plain register is taken, as ea_addr would step it by a single item. The final
    // address is stored after the loop and so replaces a value just loaded into An from the list.
    uint32_t a = M == 3 ? M68_A(reg) : ea_addr<SZ, M>(reg);
    int n = 0;
    for (int i = 0; i < 16; i++) {
        if (list & (1u << i)) {
            m68k_s.r[i] = sext<SZ>(rd<SZ>(a));
            a += SZ;
            n++;
        }
    }
    // The 68000 reads one word past the list.
    m68_rd16(a);
    if constexpr (M == 3) M68_A(reg) = a;
    return n * (SZ == 4 ? 8 : 4);
}

// ============================================================ the table

// EA-mode index of an opcode's mode and register fields, -1 when invalid.
int ea_index(int field)
{
    int mode = (field >> 3) & 7, reg = field & 7;
    // Modes 0-6 are their own index. Under mode 7 the register field selects abs.W to #imm, so
    // field 0x3C (mode 7, register 4) gives 11; registers 5-7 are invalid.
    if (mode < 7) return mode;
    return reg <= 4 ? 7 + reg : -1;
}

// One bit per mode index. EA_DATA, for example, is all twelve without bit 1, An, and EA_CONTROL
// has bits 2 and 5-10: the modes with an address and no register step.
enum : uint32_t {
    EA_ALL = 0xFFF,
    EA_DATA = 0xFFD,
    EA_ALTER = 0x1FF,
    EA_DATA_ALTER = 0x1FD,
    EA_MEM_ALTER = 0x1FC,
    EA_CONTROL = 0x7E4,
};

// Effective-address calculation time per mode, byte/word and long.
const uint8_t EA_TIME[2][12] = {
    {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4},
    {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8},
};

int ea_time(int m, int sz) { return EA_TIME[sz == 4][m]; }

void put(uint32_t op, m68k_handler h, int cycles)
{
    m68k_handlers[op] = h;
    // Counts must fit a byte. The largest stored is DIVS with its slowest operand, 158 + 12 = 170.
    m68k_cycle_table[op] = (uint8_t)cycles;
}

// Calls f(op, m) for every opcode base | field whose EA field is in the set.
template <typename F> void each_ea(uint32_t base, uint32_t set, F f)
{
    // The field is merged in by OR, so base must have its low six bits clear.
    for (int field = 0; field < 64; field++) {
        int m = ea_index(field);
        if (m >= 0 && (set >> m & 1)) f(base | field, m);
    }
}

// One row of handlers, with the EA mode as the last template argument and the column number. It
// instantiates all twelve modes, including those an instruction lacks; the EA sets decide which of
// them reach the table.
#define H12(F, ...)                                                                             \
    {                                                                                           \
        F<__VA_ARGS__, 0>, F<__VA_ARGS__, 1>, F<__VA_ARGS__, 2>, F<__VA_ARGS__, 3>,             \
            F<__VA_ARGS__, 4>, F<__VA_ARGS__, 5>, F<__VA_ARGS__, 6>, F<__VA_ARGS__, 7>,         \
            F<__VA_ARGS__, 8>, F<__VA_ARGS__, 9>, F<__VA_ARGS__, 10>, F<__VA_ARGS__, 11>        \
    }
#define H12_SZ(F, ...) {H12(F, __VA_ARGS__, 1), H12(F, __VA_ARGS__, 2), H12(F, __VA_ARGS__, 4)}
#define H12_1(F) {F<0>, F<1>, F<2>, F<3>, F<4>, F<5>, F<6>, F<7>, F<8>, F<9>, F<10>, F<11>}
#define H9(F, ...)                                                                              \
    {                                                                                           \
        F<__VA_ARGS__, 0>, F<__VA_ARGS__, 1>, F<__VA_ARGS__, 2>, F<__VA_ARGS__, 3>,             \
            F<__VA_ARGS__, 4>, F<__VA_ARGS__, 5>, F<__VA_ARGS__, 6>, F<__VA_ARGS__, 7>,         \
            F<__VA_ARGS__, 8>                                                                   \
    }
// Source mode selects the row and destination mode the column. Destinations stop at 8, as
// PC-relative and immediate operands can't be written.
#define MOVE_ROWS(SZ)                                                                           \
    {                                                                                           \
        H9(op_move, SZ, 0), H9(op_move, SZ, 1), H9(op_move, SZ, 2), H9(op_move, SZ, 3),         \
            H9(op_move, SZ, 4), H9(op_move, SZ, 5), H9(op_move, SZ, 6), H9(op_move, SZ, 7),     \
            H9(op_move, SZ, 8), H9(op_move, SZ, 9), H9(op_move, SZ, 10), H9(op_move, SZ, 11)    \
    }
// The condition is the first template argument here. The macro is called with an empty second
// argument, which the comma in the call stands for.
#define H16(F, ...)                                                                             \
    {                                                                                           \
        F<0 __VA_ARGS__>, F<1 __VA_ARGS__>, F<2 __VA_ARGS__>, F<3 __VA_ARGS__>,                 \
            F<4 __VA_ARGS__>, F<5 __VA_ARGS__>, F<6 __VA_ARGS__>, F<7 __VA_ARGS__>,             \
            F<8 __VA_ARGS__>, F<9 __VA_ARGS__>, F<10 __VA_ARGS__>, F<11 __VA_ARGS__>,           \
            F<12 __VA_ARGS__>, F<13 __VA_ARGS__>, F<14 __VA_ARGS__>, F<15 __VA_ARGS__>          \
    }

const int SIZES[3] = {1, 2, 4};

void build_alu(void)
{
    static const m68k_handler OR_ER[3][12] = H12_SZ(op_alu_er, K_OR);
    static const m68k_handler AND_ER[3][12] = H12_SZ(op_alu_er, K_AND);
    static const m68k_handler ADD_ER[3][12] = H12_SZ(op_alu_er, K_ADD);
    static const m68k_handler SUB_ER[3][12] = H12_SZ(op_alu_er, K_SUB);
    static const m68k_handler CMP_ER[3][12] = H12_SZ(op_alu_er, K_CMP);
    static const m68k_handler OR_RE[3][12] = H12_SZ(op_alu_re, K_OR);
    static const m68k_handler AND_RE[3][12] = H12_SZ(op_alu_re, K_AND);
    static const m68k_handler EOR_RE[3][12] = H12_SZ(op_alu_re, K_EOR);
    static const m68k_handler ADD_RE[3][12] = H12_SZ(op_alu_re, K_ADD);
    static const m68k_handler SUB_RE[3][12] = H12_SZ(op_alu_re, K_SUB);
    static const m68k_handler ADDA[3][12] = H12_SZ(op_alu_a, K_ADD);
    static const m68k_handler SUBA[3][12] = H12_SZ(op_alu_a, K_SUB);
    static const m68k_handler CMPA[3][12] = H12_SZ(op_alu_a, K_CMP);

    // One opcode line: er has Dn as destination, re has memory, and ea has An. ea is null for OR
    // and AND, whose places on the line belong to divide and multiply.
    struct group {
        uint32_t line;
        const m68k_handler (*er)[12];
        const m68k_handler (*re)[12];
        const m68k_handler (*ea)[12];
        int kind;
    };
    const group GROUPS[] = {
        {0x8000, OR_ER, OR_RE, nullptr, K_OR},
        {0x9000, SUB_ER, SUB_RE, SUBA, K_SUB},
        {0xB000, CMP_ER, EOR_RE, CMPA, K_CMP},
        {0xC000, AND_ER, AND_RE, nullptr, K_AND},
        {0xD000, ADD_ER, ADD_RE, ADDA, K_ADD},
    };
    for (const group& g : GROUPS) {
        for (uint32_t reg = 0; reg < 8; reg++) {
            for (int si = 0; si < 3; si++) {
                int sz = SIZES[si];
                uint32_t set = g.kind == K_OR || g.kind == K_AND ? EA_DATA : EA_ALL;
                // Bytes can't be read from an address register, so bit 1 leaves the set.
                if (sz == 1) set &= ~2u;
                each_ea(g.line | reg << 9 | si << 6, set, [&](uint32_t op, int m) {
                    int t = (sz == 4 ? 6 : 4) + ea_time(m, sz);
                    if (sz == 4 && m == 11) t += 2;
                    if (g.kind == K_CMP && sz == 4 && m == 11) t -= 2;
                    put(op, g.er[si][m], t);
                });
                // ADD, SUB, AND and OR leave out the Dn and An patterns here, which encode ADDX,
                // SUBX, the BCD instructions and EXG. EOR does take Dn, but leaves An to CMPM.
                uint32_t re_set = g.kind == K_CMP ? EA_DATA_ALTER : EA_MEM_ALTER;
                each_ea(g.line | 0x100 | reg << 9 | si << 6, re_set, [&](uint32_t op, int m) {
                    int t = m == 0 ? (sz == 4 ? 8 : 4) : (sz == 4 ? 12 : 8) + ea_time(m, sz);
                    put(op, g.re[si][m], t);
                });
            }
            if (g.ea) {
                each_ea(g.line | reg << 9 | 0x0C0, EA_ALL, [&](uint32_t op, int m) {
                    int t = (g.kind == K_CMP ? 6 : 8) + ea_time(m, 2);
                    if (g.kind != K_CMP && m == 11) t += 2;   // the runtime takes 2 off
                    put(op, g.ea[1][m], t);
                });
                each_ea(g.line | reg << 9 | 0x1C0, EA_ALL, [&](uint32_t op, int m) {
                    int t = 6 + ea_time(m, 4);
                    if (g.kind != K_CMP && m == 11) t += 2;
                    put(op, g.ea[2][m], t);
                });
            }
        }
    }
}

void build_immediate(void)
{
    static const m68k_handler ORI[3][12] = H12_SZ(op_alu_imm, K_OR);
    static const m68k_handler ANDI[3][12] = H12_SZ(op_alu_imm, K_AND);
    static const m68k_handler SUBI[3][12] = H12_SZ(op_alu_imm, K_SUB);
    static const m68k_handler ADDI[3][12] = H12_SZ(op_alu_imm, K_ADD);
    static const m68k_handler EORI[3][12] = H12_SZ(op_alu_imm, K_EOR);
    static const m68k_handler CMPI[3][12] = H12_SZ(op_alu_imm, K_CMP);
    // Indexed by bits 9-11 of the opcode. Slot 4 is empty because 0x08xx holds the bit
    // instructions with an immediate bit number.
    const m68k_handler (*TABLES[8])[12] = {ORI, ANDI, SUBI, ADDI, nullptr, EORI, CMPI, nullptr};
    for (int k = 0; k < 8; k++) {
        if (!TABLES[k]) continue;
        for (int si = 0; si < 3; si++) {
            int sz = SIZES[si];
            each_ea(k << 9 | si << 6, EA_DATA_ALTER, [&](uint32_t op, int m) {
                int t;
                // CMPI writes nothing back, so its memory forms are cheaper: for a long 12 plus
                // address time, against 20 for the others.
                if (k == 6) t = m == 0 ? (sz == 4 ? 14 : 8) : (sz == 4 ? 12 : 8) + ea_time(m, sz);
                else t = m == 0 ? (sz == 4 ? (k == 1 ? 14 : 16) : 8) : (sz == 4 ? 20 : 12) + ea_time(m, sz);
                put(op, TABLES[k][si][m], t);
            });
        }
    }
    // These six codes have #imm in the destination field, which EA_DATA_ALTER excludes, so they
    // don't collide with the loop above.
    put(0x003C, op_ori_ccr, 20);
    put(0x023C, op_andi_ccr, 20);
    put(0x0A3C, op_eori_ccr, 20);
    put(0x007C, op_logic_sr<K_OR>, 20);
    put(0x027C, op_logic_sr<K_AND>, 20);
    put(0x0A7C, op_logic_sr<K_EOR>, 20);
}

void build_bits(void)
{
    static const m68k_handler REG[4][12] = {H12(op_bit_reg, B_TST), H12(op_bit_reg, B_CHG),
                                            H12(op_bit_reg, B_CLR), H12(op_bit_reg, B_SET)};
    static const m68k_handler IMM[4][12] = {H12(op_bit_imm, B_TST), H12(op_bit_imm, B_CHG),
                                            H12(op_bit_imm, B_CLR), H12(op_bit_imm, B_SET)};
    for (int k = 0; k < 4; k++) {
        // BTST only reads and so accepts more modes than the three that write.
        uint32_t set = k == 0 ? EA_DATA : EA_DATA_ALTER;
        for (uint32_t reg = 0; reg < 8; reg++) {
            each_ea(0x0100 | reg << 9 | k << 6, set, [&](uint32_t op, int m) {
                int t;
                if (m == 0) t = k == 0 ? 6 : k == 2 ? 10 : 8;
                else if (m == 11) t = 10;   // BTST Dn,#imm
                else t = (k == 0 ? 4 : 8) + ea_time(m, 1);
                put(op, REG[k][m], t);
            });
        }
        // The immediate form drops mode 11 for BTST as well.
        each_ea(0x0800 | k << 6, set & ~(1u << 11), [&](uint32_t op, int m) {
            int t;
            if (m == 0) t = k == 0 ? 10 : k == 2 ? 14 : 12;
            else t = (k == 0 ? 8 : 12) + ea_time(m, 1);
            put(op, IMM[k][m], t);
        });
    }
    for (uint32_t reg = 0; reg < 8; reg++) {
        for (uint32_t ar = 0; ar < 8; ar++) {
            // MOVEP sits in the An mode of the register bit instructions, which both of their sets
            // leave free.
            uint32_t op = 0x0108 | reg << 9 | ar;
            put(op | 0x000, op_movep<0, 2>, 16);
            put(op | 0x040, op_movep<0, 4>, 24);
            put(op | 0x080, op_movep<1, 2>, 16);
            put(op | 0x0C0, op_movep<1, 4>, 24);
        }
    }
}

void build_move(void)
{
    static const m68k_handler MOVE[3][12][9] = {MOVE_ROWS(1), MOVE_ROWS(2), MOVE_ROWS(4)};
    // MOVE has its own size code in bits 12-13: 1 byte, 3 word, 2 long, which differs from the
    // order of SIZES.
    const uint32_t LINE[3] = {0x1000, 0x3000, 0x2000};
    for (int si = 0; si < 3; si++) {
        int sz = SIZES[si];
        uint32_t src_set = sz == 1 ? EA_DATA : EA_ALL;
        for (int dfield = 0; dfield < 64; dfield++) {
            // The destination field is register then mode.
            int dmode = dfield >> 3, dreg = dfield & 7;
            int md = ea_index(dmode << 3 | dreg);
            if (md < 0 || md > 8 || (md == 1 && sz == 1)) continue;
            // MOVE.W D1,(A2) is 0x3000 | 2 << 9 | 2 << 6 | 1 = 0x3481.
            uint32_t base = LINE[si] | (uint32_t)dreg << 9 | (uint32_t)dmode << 6;
            each_ea(base, src_set, [&](uint32_t op, int ms) {
                // A predecrement destination is charged as (An): MOVE.W D0,-(A0) comes to 4 + 0 +
                // 4 = 8.
                int dt = md == 4 ? ea_time(2, sz) : ea_time(md, sz);
                put(op, MOVE[si][ms][md], 4 + ea_time(ms, sz) + dt);
            });
        }
    }
    for (uint32_t reg = 0; reg < 8; reg++)
        for (uint32_t v = 0; v < 256; v++) put(0x7000 | reg << 9 | v, op_moveq, 4);
}

void build_misc(void)
{
    static const m68k_handler NEGX[3][12] = H12_SZ(op_unary, U_NEGX);
    static const m68k_handler CLR[3][12] = H12_SZ(op_unary, U_CLR);
    static const m68k_handler NEG[3][12] = H12_SZ(op_unary, U_NEG);
    static const m68k_handler NOT[3][12] = H12_SZ(op_unary, U_NOT);
    static const m68k_handler TST[3][12] = {H12(op_tst, 1), H12(op_tst, 2), H12(op_tst, 4)};
    const m68k_handler (*UNARY[4])[12] = {NEGX, CLR, NEG, NOT};
    for (int k = 0; k < 4; k++) {
        for (int si = 0; si < 3; si++) {
            int sz = SIZES[si];
            // The order of UNARY follows bits 9-10 of the opcode. Size code 3 is not used here;
            // those slots hold the moves from and to SR and CCR.
            each_ea(0x4000 | k << 9 | si << 6, EA_DATA_ALTER, [&](uint32_t op, int m) {
                int t = m == 0 ? (sz == 4 ? 6 : 4) : (sz == 4 ? 12 : 8) + ea_time(m, sz);
                put(op, UNARY[k][si][m], t);
            });
        }
    }
    for (int si = 0; si < 3; si++) {
        each_ea(0x4A00 | si << 6, EA_DATA_ALTER, [&](uint32_t op, int m) {
            put(op, TST[si][m], 4 + ea_time(m, SIZES[si]));
        });
    }

    static const m68k_handler FROM_SR[12] = H12_1(op_move_from_sr);
    static const m68k_handler TO_CCR[12] = H12_1(op_move_to_ccr);
    static const m68k_handler TO_SR[12] = H12_1(op_move_to_sr);
    static const m68k_handler NBCD[12] = H12_1(op_nbcd);
    static const m68k_handler TAS[12] = H12_1(op_tas);
    static const m68k_handler CHK[12] = H12_1(op_chk);
    static const m68k_handler LEA[12] = H12_1(op_lea);
    static const m68k_handler PEA[12] = H12_1(op_pea);
    static const m68k_handler JMP[12] = H12_1(op_jmp);
    static const m68k_handler JSR[12] = H12_1(op_jsr);
    static const m68k_handler MOVEM_RM[2][12] = {H12(op_movem_rm, 2), H12(op_movem_rm, 4)};
    static const m68k_handler MOVEM_MR[2][12] = {H12(op_movem_mr, 2), H12(op_movem_mr, 4)};

    each_ea(0x40C0, EA_DATA_ALTER, [&](uint32_t op, int m) {
        put(op, FROM_SR[m], m == 0 ? 6 : 8 + ea_time(m, 2));
    });
    each_ea(0x44C0, EA_DATA, [&](uint32_t op, int m) { put(op, TO_CCR[m], 12 + ea_time(m, 2)); });
    each_ea(0x46C0, EA_DATA, [&](uint32_t op, int m) { put(op, TO_SR[m], 12 + ea_time(m, 2)); });
    each_ea(0x4800, EA_DATA_ALTER, [&](uint32_t op, int m) {
        put(op, NBCD[m], m == 0 ? 6 : 8 + ea_time(m, 1));
    });
    each_ea(0x4AC0, EA_DATA_ALTER, [&](uint32_t op, int m) {
        put(op, TAS[m], m == 0 ? 4 : 10 + ea_time(m, 1));
    });
    // These instructions compute an address without reading the operand, so EA_TIME does not
    // apply. Zeros stand at modes outside EA_CONTROL and are never used.
    const uint8_t LEA_T[12] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
    const uint8_t JMP_T[12] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
    for (uint32_t reg = 0; reg < 8; reg++) {
        each_ea(0x4180 | reg << 9, EA_DATA, [&](uint32_t op, int m) {
            put(op, CHK[m], 10 + ea_time(m, 2));
        });
        each_ea(0x41C0 | reg << 9, EA_CONTROL, [&](uint32_t op, int m) {
            put(op, LEA[m], LEA_T[m]);
        });
    }
    each_ea(0x4840, EA_CONTROL, [&](uint32_t op, int m) { put(op, PEA[m], LEA_T[m] + 8); });
    each_ea(0x4EC0, EA_CONTROL, [&](uint32_t op, int m) { put(op, JMP[m], JMP_T[m]); });
    each_ea(0x4E80, EA_CONTROL, [&](uint32_t op, int m) { put(op, JSR[m], JMP_T[m] + 8); });

    // MOVEM: the base excludes the per-register transfers.
    const uint8_t MOVEM_RM_T[12] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0};
    const uint8_t MOVEM_MR_T[12] = {0, 0, 12, 12, 0, 16, 18, 16, 20, 16, 18, 0};
    for (int l = 0; l < 2; l++) {
        // Control modes that can be written, plus -(An): 2 and 4-8. The load below takes all
        // control modes plus (An)+.
        each_ea(0x4880 | l << 6, (EA_CONTROL & EA_ALTER) | 1u << 4, [&](uint32_t op, int m) {
            put(op, MOVEM_RM[l][m], MOVEM_RM_T[m]);
        });
        each_ea(0x4C80 | l << 6, EA_CONTROL | 1u << 3, [&](uint32_t op, int m) {
            put(op, MOVEM_MR[l][m], MOVEM_MR_T[m]);
        });
    }

    for (uint32_t reg = 0; reg < 8; reg++) {
        // SWAP and EXT use the Dn mode of the PEA and MOVEM patterns, which the control sets leave
        // free.
        put(0x4840 | reg, op_swap, 4);
        put(0x4880 | reg, op_ext<2>, 4);
        put(0x48C0 | reg, op_ext<4>, 4);
        put(0x4E50 | reg, op_link, 16);
        put(0x4E58 | reg, op_unlk, 12);
        put(0x4E60 | reg, op_move_to_usp, 4);
        put(0x4E68 | reg, op_move_from_usp, 4);
    }
    for (uint32_t v = 0; v < 16; v++) put(0x4E40 | v, op_trap, 34);
    put(0x4AFC, op_illegal, 34);
    put(0x4E70, op_reset, 132);
    put(0x4E71, op_nop, 4);
    put(0x4E72, op_stop, 4);
    put(0x4E73, op_rte, 20);
    put(0x4E75, op_rts, 16);
    put(0x4E76, op_trapv, 4);
    put(0x4E77, op_rtr, 20);
}

void build_quick_and_branches(void)
{
    static const m68k_handler ADDQ[3][12] = H12_SZ(op_addq, 1);
    static const m68k_handler SUBQ[3][12] = H12_SZ(op_addq, 0);
    static const m68k_handler SCC[16][12] = {
        H12(op_scc, 0), H12(op_scc, 1), H12(op_scc, 2), H12(op_scc, 3),
        H12(op_scc, 4), H12(op_scc, 5), H12(op_scc, 6), H12(op_scc, 7),
        H12(op_scc, 8), H12(op_scc, 9), H12(op_scc, 10), H12(op_scc, 11),
        H12(op_scc, 12), H12(op_scc, 13), H12(op_scc, 14), H12(op_scc, 15)};
    static const m68k_handler BCC[16] = H16(op_bcc, );
    static const m68k_handler DBCC[16] = H16(op_dbcc, );
    for (uint32_t q = 0; q < 8; q++) {
        for (int si = 0; si < 3; si++) {
            int sz = SIZES[si];
            // An is allowed for words and longs only.
            uint32_t set = sz == 1 ? EA_DATA_ALTER : EA_ALTER;
            each_ea(0x5000 | q << 9 | si << 6, set, [&](uint32_t op, int m) {
                int t = m == 0 ? (sz == 4 ? 8 : 4) : m == 1 ? (sz == 2 ? 4 : 8) : (sz == 4 ? 12 : 8) + ea_time(m, sz);
                put(op, ADDQ[si][m], t);
            });
            each_ea(0x5100 | q << 9 | si << 6, set, [&](uint32_t op, int m) {
                int t = m == 0 ? (sz == 4 ? 8 : 4) : m == 1 ? 8 : (sz == 4 ? 12 : 8) + ea_time(m, sz);
                put(op, SUBQ[si][m], t);
            });
        }
    }
    for (uint32_t cc = 0; cc < 16; cc++) {
        each_ea(0x50C0 | cc << 8, EA_DATA_ALTER, [&](uint32_t op, int m) {
            put(op, SCC[cc][m], m == 0 ? 4 : 8 + ea_time(m, 1));
        });
        // DBcc occupies the An mode of Scc, which EA_DATA_ALTER skips.
        for (uint32_t reg = 0; reg < 8; reg++) put(0x50C8 | cc << 8 | reg, DBCC[cc], 10);
        // The low byte is the displacement, so all 256 values share one handler. Conditions 0 and
        // 1 are BRA and BSR here, and BSR costs 18 for its push.
        for (uint32_t d = 0; d < 256; d++) put(0x6000 | cc << 8 | d, BCC[cc], cc == 1 ? 18 : 10);
    }
}

void build_muldiv_bcd(void)
{
    static const m68k_handler MULU[12] = H12(op_mul, 0);
    static const m68k_handler MULS[12] = H12(op_mul, 1);
    static const m68k_handler DIVU[12] = H12(op_div, 0);
    static const m68k_handler DIVS[12] = H12(op_div, 1);
    for (uint32_t reg = 0; reg < 8; reg++) {
        // The multiply handlers add the part that depends on the source bits; the divides have one
        // fixed count each.
        each_ea(0xC0C0 | reg << 9, EA_DATA, [&](uint32_t op, int m) { put(op, MULU[m], 38 + ea_time(m, 2)); });
        each_ea(0xC1C0 | reg << 9, EA_DATA, [&](uint32_t op, int m) { put(op, MULS[m], 38 + ea_time(m, 2)); });
        each_ea(0x80C0 | reg << 9, EA_DATA, [&](uint32_t op, int m) { put(op, DIVU[m], 140 + ea_time(m, 2)); });
        each_ea(0x81C0 | reg << 9, EA_DATA, [&](uint32_t op, int m) { put(op, DIVS[m], 158 + ea_time(m, 2)); });
        for (uint32_t y = 0; y < 8; y++) {
            uint32_t xy = reg << 9 | y;
            // The codes below use the Dn and An modes that build_alu left free in the same lines.
            put(0xC100 | xy, op_bcd<1, 0>, 6);
            put(0xC108 | xy, op_bcd<1, 1>, 18);
            put(0x8100 | xy, op_bcd<0, 0>, 6);
            put(0x8108 | xy, op_bcd<0, 1>, 18);
            put(0xC140 | xy, op_exg<0, 0>, 6);
            put(0xC148 | xy, op_exg<1, 1>, 6);
            put(0xC188 | xy, op_exg<0, 1>, 6);
            put(0xD100 | xy, op_addx<1, 1, 0>, 4);
            put(0xD140 | xy, op_addx<1, 2, 0>, 4);
            put(0xD180 | xy, op_addx<1, 4, 0>, 8);
            put(0xD108 | xy, op_addx<1, 1, 1>, 18);
            put(0xD148 | xy, op_addx<1, 2, 1>, 18);
            put(0xD188 | xy, op_addx<1, 4, 1>, 30);
            put(0x9100 | xy, op_addx<0, 1, 0>, 4);
            put(0x9140 | xy, op_addx<0, 2, 0>, 4);
            put(0x9180 | xy, op_addx<0, 4, 0>, 8);
            put(0x9108 | xy, op_addx<0, 1, 1>, 18);
            put(0x9148 | xy, op_addx<0, 2, 1>, 18);
            put(0x9188 | xy, op_addx<0, 4, 1>, 30);
            put(0xB108 | xy, op_cmpm<1>, 12);
            put(0xB148 | xy, op_cmpm<2>, 12);
            put(0xB188 | xy, op_cmpm<4>, 20);
        }
    }
}

void build_shifts(void)
{
#define SH_REG(T, L) {{op_shift_reg<T, L, 1, 0>, op_shift_reg<T, L, 1, 1>}, \
                      {op_shift_reg<T, L, 2, 0>, op_shift_reg<T, L, 2, 1>}, \
                      {op_shift_reg<T, L, 4, 0>, op_shift_reg<T, L, 4, 1>}}
    static const m68k_handler REG[4][2][3][2] = {
        {SH_REG(S_AS, 0), SH_REG(S_AS, 1)},
        {SH_REG(S_LS, 0), SH_REG(S_LS, 1)},
        {SH_REG(S_ROX, 0), SH_REG(S_ROX, 1)},
        {SH_REG(S_RO, 0), SH_REG(S_RO, 1)},
    };
#undef SH_REG
    static const m68k_handler MEM[4][2][12] = {
        {H12(op_shift_mem, S_AS, 0), H12(op_shift_mem, S_AS, 1)},
        {H12(op_shift_mem, S_LS, 0), H12(op_shift_mem, S_LS, 1)},
        {H12(op_shift_mem, S_ROX, 0), H12(op_shift_mem, S_ROX, 1)},
        {H12(op_shift_mem, S_RO, 0), H12(op_shift_mem, S_RO, 1)},
    };
    // cnt is the raw three-bit field, a count or a register number according to ir, so
    // op_shift_reg has to decode it.
    for (uint32_t cnt = 0; cnt < 8; cnt++)
        for (uint32_t dir = 0; dir < 2; dir++)
            for (int si = 0; si < 3; si++)
                for (uint32_t ir = 0; ir < 2; ir++)
                    for (uint32_t type = 0; type < 4; type++)
                        for (uint32_t reg = 0; reg < 8; reg++) {
                            uint32_t op = 0xE000 | cnt << 9 | dir << 8 | si << 6 | ir << 5 | type << 3 | reg;
                            // The handler adds two cycles per place: LSL.W #3 costs 6 + 6 = 12.
                            put(op, REG[type][dir][si][ir], SIZES[si] == 4 ? 8 : 6);
                        }
    // Memory shifts take size code 3 and carry the type in bits 9-10, where the register forms
    // have their count.
    for (uint32_t type = 0; type < 4; type++)
        for (uint32_t dir = 0; dir < 2; dir++)
            each_ea(0xE0C0 | type << 9 | dir << 8, EA_MEM_ALTER, [&](uint32_t op, int m) {
                put(op, MEM[type][dir][m], 8 + ea_time(m, 2));
            });
}

}  // namespace

// Fills the handler and base-cycle tables; everything not decoded is illegal.
void m68k_build_tables(void)
{
    // This fill must come first, since each later put replaces an entry. An opcode that no build
    // function claims keeps its exception handler and the cost of 34.
    for (uint32_t op = 0; op < 65536; op++) {
        uint32_t line = op >> 12;
        put(op, line == 0xA ? op_line_a : line == 0xF ? op_line_f : op_illegal, 34);
    }
    build_alu();
    build_immediate();
    build_bits();
    build_move();
    build_misc();
    build_quick_and_branches();
    build_muldiv_bcd();
    build_shifts();
}
