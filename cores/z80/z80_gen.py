#!/usr/bin/env python3
"""Builds the Z80 decoder: one micro-step per T-state.

Every instruction is written below as its machine cycles (M1 opcode fetch,
memory read and write, I/O read and write, internal cycles). The shared
fetch steps (T1 and T2 of each M1) latch the opcode and jump to the opcode's
own steps, which begin at T3 of that M1. Each step is one `case` of the
switches in z80_tick.h (the quiet tick and the full one); steps that no
instruction needs twice are shared.

Run: python3 z80_gen.py [FOLDER]
It writes z80_decode.inc (the steps and the opcode tables) and z80_steps.h
(the step numbers z80.h needs) into FOLDER, by default its own.
"""
import os
import sys

CC = ['!(c->f & ZF)', '(c->f & ZF)', '!(c->f & CF)', '(c->f & CF)',
      '!(c->f & PF)', '(c->f & PF)', '!(c->f & SF)', '(c->f & SF)']
ALU = ['alu_add', 'alu_adc', 'alu_sub', 'alu_sbc', 'alu_and', 'alu_xor', 'alu_or', 'alu_cp']
ROT = ['rot_rlc', 'rot_rrc', 'rot_rl', 'rot_rr', 'rot_sla', 'rot_sra', 'rot_sll', 'rot_srl']
END = 'c->step = S_FETCH; break;'


def get8(r, x):
    return {0: 'HI(c->bc)', 1: 'LO(c->bc)', 2: 'HI(c->de)', 3: 'LO(c->de)',
            4: f'HI(c->{x})', 5: f'LO(c->{x})', 7: 'c->a'}[r]


def set8(r, v, x):
    return {0: f'SETHI(c->bc, {v});', 1: f'SETLO(c->bc, {v});',
            2: f'SETHI(c->de, {v});', 3: f'SETLO(c->de, {v});',
            4: f'SETHI(c->{x}, {v});', 5: f'SETLO(c->{x}, {v});',
            7: f'c->a = {v};'}[r]


def rp(p, x):
    return ['c->bc', 'c->de', f'c->{x}', 'c->sp'][p]


# Machine cycles as lists of per-tick code; a cycle's work sits on its last tick.
def m1(code=''):
    return ['', code]                      # T3, T4 of the opcode's own M1


def idle(n, code=''):
    return [''] * (n - 1) + [code]


def mr(addr, code):
    return ['', f'pins = mrd(pins, {addr});', 'Z_WAIT ' + code]


def mw(addr, val, code=''):
    return ['', f'pins = mwr(pins, {addr}, {val});', 'Z_WAIT ' + code]


def ior(port, code):
    return ['', '', f'pins = iord(pins, {port});', 'Z_WAIT ' + code]


def iow(port, val, code=''):
    return ['', '', f'pins = iowr(pins, {port}, {val});', 'Z_WAIT ' + code]


def jump(seq, target):
    """Ends a sequence in a jump to another step instead of the next fetch."""
    seq = list(seq)
    seq[-1] += f' c->step = {target}; break;'
    return ('jump', seq)


def imm16_wz():
    return mr('c->pc++', 'SETLO(c->wz, DATA);') + mr('c->pc++', 'SETHI(c->wz, DATA);')


def ea(x):
    """Memory operand (HL), or (IX+d)/(IY+d) with its displacement and 5 internal T."""
    if x == 'hl':
        return [], 'c->hl'
    return mr('c->pc++', f'c->wz = (uint16_t)(c->{x} + (int8_t)DATA);') + idle(5), 'c->wz'


def push_pc(code):
    return mw('--c->sp', 'HI(c->pc)') + mw('--c->sp', 'LO(c->pc)', code)


def main_op(op, x):
    X = f'c->{x}'
    hi, mid, lo = op >> 6, (op >> 3) & 7, op & 7
    p, q = mid >> 1, mid & 1
    if hi == 1:
        if op == 0x76:
            return m1('c->halted = 1; pins |= Z80_HALT;')
        if lo == 6:
            pre, a = ea(x)
            return m1() + pre + mr(a, set8(mid, 'DATA', 'hl'))
        if mid == 6:
            pre, a = ea(x)
            return m1() + pre + mw(a, get8(lo, 'hl'))
        return m1(set8(mid, get8(lo, x), x))
    if hi == 2:
        if lo == 6:
            pre, a = ea(x)
            return m1() + pre + mr(a, f'{ALU[mid]}(c, DATA);')
        return m1(f'{ALU[mid]}(c, {get8(lo, x)});')
    if hi == 0:
        if lo == 0:
            if mid == 0:
                return m1()
            if mid == 1:
                return m1('ex_af(c);')
            if mid == 2:
                return (m1() + idle(1) +
                        mr('c->pc++', f'c->dlatch = DATA; SETHI(c->bc, HI(c->bc) - 1); if (!HI(c->bc)) {{ {END} }}') +
                        idle(5, 'c->pc = (uint16_t)(c->pc + (int8_t)c->dlatch); c->wz = c->pc;'))
            cond = 'if (0) {}' if mid == 3 else f'if (!{CC[mid - 4]}) {{ {END} }}'
            return (m1() + mr('c->pc++', f'c->dlatch = DATA; {cond}') +
                    idle(5, 'c->pc = (uint16_t)(c->pc + (int8_t)c->dlatch); c->wz = c->pc;'))
        if lo == 1:
            r = rp(p, x)
            if q == 0:
                return m1() + mr('c->pc++', f'SETLO({r}, DATA);') + mr('c->pc++', f'SETHI({r}, DATA);')
            return m1() + idle(7, f'{X} = add16(c, {X}, {r});')
        if lo == 2:
            if p == 0 or p == 1:
                r = rp(p, x)
                if q == 0:
                    return m1() + mw(r, 'c->a', f'c->wz = (uint16_t)(((({r}) + 1) & 0xFF) | (c->a << 8));')
                return m1() + mr(r, f'c->a = DATA; c->wz = (uint16_t)({r} + 1);')
            if p == 2:
                if q == 0:
                    return m1() + imm16_wz() + mw('c->wz++', f'LO({X})') + mw('c->wz', f'HI({X})')
                return m1() + imm16_wz() + mr('c->wz++', f'SETLO({X}, DATA);') + mr('c->wz', f'SETHI({X}, DATA);')
            if q == 0:
                return m1() + imm16_wz() + mw('c->wz', 'c->a', 'c->wz = (uint16_t)(((c->wz + 1) & 0xFF) | (c->a << 8));')
            return m1() + imm16_wz() + mr('c->wz++', 'c->a = DATA;')
        if lo == 3:
            r = rp(p, x)
            return m1() + idle(2, f'{r}++;' if q == 0 else f'{r}--;')
        if lo == 4 or lo == 5:
            fn = 'inc8' if lo == 4 else 'dec8'
            if mid == 6:
                pre, a = ea(x)
                return m1() + pre + mr(a, f'c->dlatch = {fn}(c, DATA);') + idle(1) + mw(a, 'c->dlatch')
            return m1(set8(mid, f'{fn}(c, {get8(mid, x)})', x))
        if lo == 6:
            if mid == 6:
                if x == 'hl':
                    return m1() + mr('c->pc++', 'c->dlatch = DATA;') + mw('c->hl', 'c->dlatch')
                return (m1() + mr('c->pc++', f'c->wz = (uint16_t)({X} + (int8_t)DATA);') +
                        mr('c->pc++', 'c->dlatch = DATA;') + idle(2) + mw('c->wz', 'c->dlatch'))
            return m1() + mr('c->pc++', set8(mid, 'DATA', x))
        return m1(['rlca(c);', 'rrca(c);', 'rla(c);', 'rra(c);', 'daa(c);', 'cpl(c);', 'scf(c);', 'ccf(c);'][mid] + '')
    # hi == 3
    if lo == 0:
        return (m1() + idle(1, f'if (!{CC[mid]}) {{ {END} }}') + mr('c->sp++', 'SETLO(c->wz, DATA);') +
                mr('c->sp++', 'SETHI(c->wz, DATA); c->pc = c->wz;'))
    if lo == 1:
        if q == 0:
            if p == 3:
                return m1() + mr('c->sp++', 'c->f = DATA;') + mr('c->sp++', 'c->a = DATA;')
            r = rp(p, x)
            return m1() + mr('c->sp++', f'SETLO({r}, DATA);') + mr('c->sp++', f'SETHI({r}, DATA);')
        if p == 0:
            return m1() + mr('c->sp++', 'SETLO(c->wz, DATA);') + mr('c->sp++', 'SETHI(c->wz, DATA); c->pc = c->wz;')
        if p == 1:
            return m1('exx(c);')
        if p == 2:
            return m1(f'c->pc = {X};')
        return m1() + idle(2, f'c->sp = {X};')
    if lo == 2:
        return m1() + mr('c->pc++', 'SETLO(c->wz, DATA);') + mr('c->pc++', f'SETHI(c->wz, DATA); if ({CC[mid]}) c->pc = c->wz;')
    if lo == 3:
        if mid == 0:
            return m1() + imm16_wz()[:3] + mr('c->pc++', 'SETHI(c->wz, DATA); c->pc = c->wz;')
        if mid == 1:
            return jump(m1(), 'S_CB')
        if mid == 2:
            return (m1() + mr('c->pc++', 'c->wz = (uint16_t)((c->a << 8) | DATA);') +
                    iow('c->wz', 'c->a', 'c->wz = (uint16_t)((c->wz & 0xFF00) | ((c->wz + 1) & 0xFF));'))
        if mid == 3:
            return (m1() + mr('c->pc++', 'c->wz = (uint16_t)((c->a << 8) | DATA);') +
                    ior('c->wz', 'c->a = DATA; c->wz++;'))
        if mid == 4:
            return (m1() + mr('c->sp', 'c->dlatch = DATA;') +
                    mr('(uint16_t)(c->sp + 1)', 'c->wz = (uint16_t)((DATA << 8) | c->dlatch);') + idle(1) +
                    mw('(uint16_t)(c->sp + 1)', f'HI({X})') + mw('c->sp', f'LO({X})') + idle(2, f'{X} = c->wz;'))
        if mid == 5:
            return m1('{ uint16_t t = c->de; c->de = c->hl; c->hl = t; }')
        if mid == 6:
            return m1('c->iff1 = c->iff2 = 0;')
        return m1('c->iff1 = c->iff2 = 1; c->ei = 1;')
    if lo == 4:
        return (m1() + mr('c->pc++', 'SETLO(c->wz, DATA);') +
                mr('c->pc++', f'SETHI(c->wz, DATA); if (!{CC[mid]}) {{ {END} }}') + idle(1) +
                push_pc('c->pc = c->wz;'))
    if lo == 5:
        if q == 0:
            if p == 3:
                return m1() + idle(1) + mw('--c->sp', 'c->a') + mw('--c->sp', 'c->f')
            r = rp(p, x)
            return m1() + idle(1) + mw('--c->sp', f'HI({r})') + mw('--c->sp', f'LO({r})')
        if p == 0:
            return m1() + imm16_wz() + idle(1) + push_pc('c->pc = c->wz;')
        return jump(m1(), ['S_DD', 'S_ED', 'S_FD'][p - 1])
    if lo == 6:
        return m1() + mr('c->pc++', f'{ALU[mid]}(c, DATA);')
    return m1() + idle(1) + push_pc(f'c->pc = c->wz = 0x{mid * 8:02X};')


def ed_op(op):
    hi, mid, lo = op >> 6, (op >> 3) & 7, op & 7
    p, q = mid >> 1, mid & 1
    if hi == 1:
        if lo == 0:
            store = '' if mid == 6 else set8(mid, 'c->dlatch', 'hl')
            return m1() + ior('c->bc', f'c->dlatch = DATA; c->wz = (uint16_t)(c->bc + 1); in_flags(c, c->dlatch); {store}')
        if lo == 1:
            v = '0' if mid == 6 else get8(mid, 'hl')
            return m1() + iow('c->bc', v, 'c->wz = (uint16_t)(c->bc + 1);')
        if lo == 2:
            fn = 'sbc16' if q == 0 else 'adc16'
            return m1() + idle(7, f'c->hl = {fn}(c, c->hl, {rp(p, "hl")});')
        if lo == 3:
            r = rp(p, 'hl')
            if q == 0:
                return m1() + imm16_wz() + mw('c->wz++', f'LO({r})') + mw('c->wz', f'HI({r})')
            return m1() + imm16_wz() + mr('c->wz++', f'SETLO({r}, DATA);') + mr('c->wz', f'SETHI({r}, DATA);')
        if lo == 4:
            return m1('neg(c);')
        if lo == 5:
            # RETN, RETI and their mirrors all restore IFF1 from IFF2.
            return ('retn', m1() + mr('c->sp++', 'SETLO(c->wz, DATA);') +
                    mr('c->sp++', 'SETHI(c->wz, DATA); c->pc = c->wz; c->iff1 = c->iff2;'))
        if lo == 6:
            return m1(f'c->im = {[0, 0, 1, 2][mid & 3]};')
        if mid == 0:
            return m1() + idle(1, 'c->i = c->a;')
        if mid == 1:
            return m1() + idle(1, 'c->r = c->a;')
        if mid == 2:
            return m1() + idle(1, 'ld_air(c, c->i);')
        if mid == 3:
            return m1() + idle(1, 'ld_air(c, c->r);')
        if mid == 4:
            return m1() + mr('c->hl', 'c->dlatch = DATA;') + idle(4, 'c->dlatch = rrd(c, c->dlatch);') + \
                mw('c->hl', 'c->dlatch', 'c->wz = (uint16_t)(c->hl + 1);')
        if mid == 5:
            return m1() + mr('c->hl', 'c->dlatch = DATA;') + idle(4, 'c->dlatch = rld(c, c->dlatch);') + \
                mw('c->hl', 'c->dlatch', 'c->wz = (uint16_t)(c->hl + 1);')
        return m1()
    if hi == 2 and mid >= 4 and lo <= 3:
        dec = mid & 1
        rep = mid >= 6
        d = '-' if dec else '+'
        def again(cond):
            return f'if (!({cond})) {{ {END} }}' if rep else ''
        tail = idle(5, 'block_repeat(c);') if rep else []
        if lo == 0:
            body = (m1() + mr('c->hl', 'c->dlatch = DATA;') + mw('c->de', 'c->dlatch') +
                    idle(2, f'ldi(c, {d}1); ' + again('c->bc')))
        elif lo == 1:
            body = (m1() + mr('c->hl', 'c->dlatch = DATA;') +
                    idle(5, f'cpi(c, {d}1); ' + again('c->bc && !(c->f & ZF)')))
        elif lo == 2:
            body = (m1() + idle(1) + ior('c->bc', f'c->dlatch = DATA; c->wz = (uint16_t)(c->bc {d} 1);') +
                    mw('c->hl', 'c->dlatch', f'ini(c, {d}1); ' + again('HI(c->bc)')))
            if rep:
                tail = idle(5, 'block_io_repeat(c);')
        else:
            body = (m1() + idle(1) + mr('c->hl', 'c->dlatch = DATA; SETHI(c->bc, HI(c->bc) - 1);') +
                    iow('c->bc', 'c->dlatch', f'outi(c, {d}1); ' + again('HI(c->bc)')))
            if rep:
                tail = idle(5, 'block_io_repeat(c);')
        return body + tail
    return m1()


def cb_op(op):
    hi, mid, lo = op >> 6, (op >> 3) & 7, op & 7
    if hi == 1:
        if lo == 6:
            return m1() + mr('c->hl', f'bit_mem(c, {mid}, DATA);') + idle(1)
        return m1(f'bit_reg(c, {mid}, {get8(lo, "hl")});')
    fn = {0: f'{ROT[mid]}(c, %s)', 2: f'(uint8_t)(%s & ~{1 << mid})', 3: f'(uint8_t)(%s | {1 << mid})'}[hi]
    if lo == 6:
        return m1() + mr('c->hl', f'c->dlatch = {fn % "DATA"};') + idle(1) + mw('c->hl', 'c->dlatch')
    return m1(set8(lo, fn % get8(lo, 'hl'), 'hl'))


def ddcb_op(op):
    """After DD CB d op: WZ holds IX+d (or IY+d)."""
    hi, mid, lo = op >> 6, (op >> 3) & 7, op & 7
    if hi == 1:
        return mr('c->wz', f'bit_mem(c, {mid}, DATA);') + idle(1)
    fn = {0: f'{ROT[mid]}(c, DATA)', 2: f'(uint8_t)(DATA & ~{1 << mid})', 3: f'(uint8_t)(DATA | {1 << mid})'}[hi]
    store = '' if lo == 6 else set8(lo, 'c->dlatch', 'hl')
    return mr('c->wz', f'c->dlatch = {fn}; {store}') + idle(1) + mw('c->wz', 'c->dlatch')


def ddcb_head(x):
    return jump(m1() + mr('c->pc++', f'c->wz = (uint16_t)(c->{x} + (int8_t)DATA);') +
                mr('c->pc++', 'c->op = DATA;') + idle(2), 'DDCB_STEP[c->op]')


def fetch_t1(table):
    """T2 of an M1: latch the opcode, refresh, count R, jump to the opcode's steps."""
    return ('Z_WAIT pins = refresh(pins, c); '
            f'c->pc++; c->step = {table}[DATA]; break;')


def fetch_t0():
    """T1 of a prefixed opcode's M1; no interrupt check between prefix and opcode."""
    return 'pins = mrd(pins, c->pc) | Z80_M1;'


# Instruction names for the decoder's comments, in Zilog's spelling; n and nn
# stand for immediates, d for a displacement.
R8 = ['B', 'C', 'D', 'E', 'H', 'L', '(HL)', 'A']
RP = ['BC', 'DE', 'HL', 'SP']
RP2 = ['BC', 'DE', 'HL', 'AF']
CCN = ['NZ', 'Z', 'NC', 'C', 'PO', 'PE', 'P', 'M']
ALUN = ['ADD A,', 'ADC A,', 'SUB ', 'SBC A,', 'AND ', 'XOR ', 'OR ', 'CP ']
ROTN = ['RLC', 'RRC', 'RL', 'RR', 'SLA', 'SRA', 'SLL', 'SRL']


def r8_name(r, x, plain=False):
    """Register r; with a DD or FD prefix (HL) is (IX+d) and H, L the index
    halves, unless the instruction also reads memory (plain)."""
    X = x.upper()
    if r == 6:
        return '(HL)' if x == 'hl' else f'({X}+d)'
    if r in (4, 5) and x != 'hl' and not plain:
        return X + 'HL'[r - 4]
    return R8[r]


def rp_name(p, x, table=RP):
    return x.upper() if p == 2 else table[p]


def main_name(op, x):
    hi, mid, lo = op >> 6, (op >> 3) & 7, op & 7
    p, q = mid >> 1, mid & 1
    X = x.upper()
    if hi == 1:
        if op == 0x76:
            return 'HALT'
        mem = lo == 6 or mid == 6
        return f'LD {r8_name(mid, x, mem)},{r8_name(lo, x, mem)}'
    if hi == 2:
        return ALUN[mid] + r8_name(lo, x)
    if hi == 0:
        if lo == 0:
            return ['NOP', "EX AF,AF'", 'DJNZ d', 'JR d'][mid] if mid < 4 else f'JR {CCN[mid - 4]},d'
        if lo == 1:
            return f'LD {rp_name(p, x)},nn' if q == 0 else f'ADD {X},{rp_name(p, x)}'
        if lo == 2:
            if p < 2:
                return f'LD ({RP[p]}),A' if q == 0 else f'LD A,({RP[p]})'
            if p == 2:
                return f'LD (nn),{X}' if q == 0 else f'LD {X},(nn)'
            return 'LD (nn),A' if q == 0 else 'LD A,(nn)'
        if lo == 3:
            return ('INC ' if q == 0 else 'DEC ') + rp_name(p, x)
        if lo == 4:
            return 'INC ' + r8_name(mid, x)
        if lo == 5:
            return 'DEC ' + r8_name(mid, x)
        if lo == 6:
            return f'LD {r8_name(mid, x)},n'
        return ['RLCA', 'RRCA', 'RLA', 'RRA', 'DAA', 'CPL', 'SCF', 'CCF'][mid]
    if lo == 0:
        return 'RET ' + CCN[mid]
    if lo == 1:
        if q == 0:
            return 'POP ' + rp_name(p, x, RP2)
        return ['RET', 'EXX', f'JP ({X})', f'LD SP,{X}'][p]
    if lo == 2:
        return f'JP {CCN[mid]},nn'
    if lo == 3:
        return ['JP nn', 'CB prefix', 'OUT (n),A', 'IN A,(n)', f'EX (SP),{X}', 'EX DE,HL', 'DI', 'EI'][mid]
    if lo == 4:
        return f'CALL {CCN[mid]},nn'
    if lo == 5:
        if q == 0:
            return 'PUSH ' + rp_name(p, x, RP2)
        return ['CALL nn', 'DD prefix', 'ED prefix', 'FD prefix'][p]
    if lo == 6:
        return ALUN[mid] + 'n'
    return f'RST {mid * 8:02X}h'


def ed_name(op):
    hi, mid, lo = op >> 6, (op >> 3) & 7, op & 7
    p, q = mid >> 1, mid & 1
    if hi == 1:
        if lo == 0:
            return 'IN (C)' if mid == 6 else f'IN {R8[mid]},(C)'
        if lo == 1:
            return 'OUT (C),0' if mid == 6 else f'OUT (C),{R8[mid]}'
        if lo == 2:
            return ('SBC HL,' if q == 0 else 'ADC HL,') + RP[p]
        if lo == 3:
            return f'LD (nn),{RP[p]}' if q == 0 else f'LD {RP[p]},(nn)'
        if lo == 4:
            return 'NEG'
        if lo == 5:
            return 'RETI' if mid == 1 else 'RETN'
        if lo == 6:
            return f'IM {[0, 0, 1, 2][mid & 3]}'
        return ['LD I,A', 'LD R,A', 'LD A,I', 'LD A,R', 'RRD', 'RLD', 'ED NOP', 'ED NOP'][mid]
    if hi == 2 and mid >= 4 and lo <= 3:
        return [['LDI', 'CPI', 'INI', 'OUTI'], ['LDD', 'CPD', 'IND', 'OUTD'],
                ['LDIR', 'CPIR', 'INIR', 'OTIR'], ['LDDR', 'CPDR', 'INDR', 'OTDR']][mid - 4][lo]
    return 'ED NOP'


def cb_name(op, operand):
    hi, mid, lo = op >> 6, (op >> 3) & 7, op & 7
    if hi == 0:
        return f'{ROTN[mid]} {operand}'
    return f'{["", "BIT", "RES", "SET"][hi]} {mid},{operand}'


def ddcb_name(op, x):
    name = cb_name(op, f'({x.upper()}+d)')
    lo = op & 7
    if op >> 6 != 1 and lo != 6:
        name += ',' + R8[lo]
    return name


class Gen:
    def __init__(self):
        self.steps = []          # code per step
        self.labels = []         # the instruction and T-state of each step, for its comment
        self.cache = {}          # sequence text -> first step
        self.named = {}

    def add(self, seq, what, t):
        """Adds an instruction's steps, the first at T-state t of the
        instruction; a sequence already present is shared, and its steps
        keep the name of their first owner."""
        kind = None
        if isinstance(seq, tuple):
            kind, seq = seq
        seq = list(seq)
        if kind != 'jump':
            seq[-1] += ' ' + END
        key = '\n'.join(seq)
        if key in self.cache:
            return self.cache[key], kind
        start = len(self.steps)
        self.append(seq, what, t)
        self.cache[key] = start
        return start, kind

    def append(self, seq, what, t):
        for i, code in enumerate(seq):
            self.steps.append(code)
            self.labels.append(f'{what}  T{t + i}')

    def name(self, name, code, what, t):
        self.named[name] = len(self.steps)
        self.append([code], what, t)


def build():
    g = Gen()
    # Steps 0-3 are fixed: the fetch at an instruction boundary and the three
    # T2 steps that follow the first T-state of an opcode fetch (z80_opdone).
    g.name('S_FETCH', 'if (boundary(c, in)) return take(c, in, pins); '
           'c->ei = 0; c->p = 0; c->pq = c->q; c->q = 0; pins = mrd(pins, c->pc) | Z80_M1;', 'opcode fetch', 1)
    g.name('S_FETCH_T1', fetch_t1('OP_STEP'), 'opcode fetch', 2)
    g.name('S_HALT_T1', 'Z_WAIT pins = refresh(pins, c); '
           'c->step = S_NMI_T1 + 1; break;', 'halted fetch', 2)
    g.name('S_NMI_T1', 'Z_WAIT pins = refresh(pins, c);', 'NMI', 2)
    rest = idle(2)
    rest[-1] += ' ' + END              # the rest of a HALT M1 (T3, T4)
    g.append(rest, 'halted fetch', 3)
    # The NMI: a 5 T opcode fetch whose opcode is dropped, then PC pushed.
    nmi_rest = idle(3) + push_pc('c->pc = c->wz = 0x66;')
    nmi_rest[-1] += ' ' + END
    nmi_at = len(g.steps)
    g.append(nmi_rest, 'NMI', 3)
    # Interrupt acknowledge: M1 with IORQ, two wait states, vector on the bus.
    g.name('S_ACK_T1', 'pins |= Z80_M1;', 'INT acknowledge', 2)
    g.name('S_ACK_T2', 'pins |= Z80_M1 | Z80_IORQ;', 'INT acknowledge', 3)
    g.name('S_ACK_T3', 'Z_WAIT c->dlatch = DATA; pins = refresh(pins, c); '
           'c->step = c->im == 0 ? OP_STEP[c->dlatch] : c->im == 1 ? S_IM1 : S_IM2; break;', 'INT acknowledge', 4)
    im1, _ = g.add(idle(3) + push_pc('c->pc = c->wz = 0x38;'), 'IM 1 response', 5)
    im2, _ = g.add(idle(3) + push_pc('') +
                   mr('(uint16_t)((c->i << 8) | c->dlatch)', 'c->op = DATA;') +
                   mr('(uint16_t)(((c->i << 8) | c->dlatch) + 1)', 'c->pc = c->wz = (uint16_t)((DATA << 8) | c->op);'),
                   'IM 2 response', 5)
    for pfx, table, what in (('S_CB', 'CB_STEP', 'CB'), ('S_DD', 'DD_STEP', 'DD'),
                             ('S_ED', 'ED_STEP', 'ED'), ('S_FD', 'FD_STEP', 'FD')):
        g.name(pfx, fetch_t0(), f'{what} prefix, opcode fetch', 5)
        g.name(pfx + '_T1', fetch_t1(table), f'{what} prefix, opcode fetch', 6)

    # An instruction's own steps begin at T3 of its last opcode fetch: T3
    # unprefixed, T7 after one prefix, T17 for DD CB d op after its head.
    tables = {}
    retn = set()
    tables['OP_STEP'] = [g.add(main_op(op, 'hl'), main_name(op, 'hl'), 3)[0] for op in range(256)]
    for name, x in (('DD_STEP', 'ix'), ('FD_STEP', 'iy')):
        t = []
        for op in range(256):
            if op == 0xCB:
                t.append(g.add(ddcb_head(x), f'{x.upper()} bit instruction head', 7)[0])
            else:
                t.append(g.add(main_op(op, x), main_name(op, x), 7)[0])
        tables[name] = t
    t = []
    for op in range(256):
        s, kind = g.add(ed_op(op), ed_name(op), 7)
        if kind == 'retn':
            retn.add(s)
        t.append(s)
    tables['ED_STEP'] = t
    tables['CB_STEP'] = [g.add(cb_op(op), cb_name(op, R8[op & 7]), 7)[0] for op in range(256)]
    tables['DDCB_STEP'] = [g.add(ddcb_op(op), ddcb_name(op, 'ix'), 17)[0] for op in range(256)]
    assert len(retn) == 1
    assert [g.named[k] for k in ('S_FETCH', 'S_FETCH_T1', 'S_HALT_T1', 'S_NMI_T1')] == [0, 1, 2, 3]
    assert len(g.steps) < 65536
    retn_start = retn.pop()
    # The last step of RETN: the latch of its second stack read.
    retn_end = retn_start + len(m1() + mr('', '') + mr('', '')) - 1
    g.steps[g.named['S_NMI_T1']] += f' c->step = {nmi_at}; break;'
    return g, tables, im1, im2, retn_end


def decode_inc(g, tables, im1, im2, retn_end):
    out = []
    out.append('// Generated by z80_gen.py: do not edit.')
    out.append('#ifdef Z80_DECODE_TABLES')
    for k in ('S_FETCH', 'S_FETCH_T1', 'S_HALT_T1', 'S_NMI_T1', 'S_ACK_T1', 'S_CB', 'S_DD', 'S_ED', 'S_FD'):
        out.append(f'static constexpr uint16_t {k} = {g.named[k]};')
    out.append(f'static constexpr uint16_t S_IM1 = {im1};')
    out.append(f'static constexpr uint16_t S_IM2 = {im2};')
    out.append(f'static constexpr uint16_t S_RETN_END = {retn_end};')
    out.append(f'static constexpr uint16_t S_COUNT = {len(g.steps)};')
    for name, t in tables.items():
        out.append(f'static const uint16_t {name}[256] = {{')
        for i in range(0, 256, 16):
            out.append('    ' + ', '.join(str(v) for v in t[i:i + 16]) + ',')
        out.append('};')
    out.append('#else')
    for i, code in enumerate(g.steps):
        code = code.strip()
        # Each step stores its own successor: no chain through the step
        # loaded, and no two steps share code, so the dispatch's targets
        # tell the branch predictor where the CPU stands.
        if not code.endswith('break;'):
            nxt = f'c->step = {i + 1};'
            if code.startswith('Z_WAIT'):
                code = f'Z_WAIT {nxt} {code[len("Z_WAIT"):].strip()}'.strip()
            else:
                code = f'{nxt} {code}'.strip()
            code += ' break;'
        out.append(f'case {i}: {code}  // {g.labels[i]}')
    out.append('#endif')
    return '\n'.join(out) + '\n'


def steps_h(g, retn_end):
    return '\n'.join([
        '// Generated by z80_gen.py: do not edit.',
        '// The decoder steps that the inline calls of z80.h test.',
        '#pragma once',
        '#include <stdint.h>',
        '',
        '// The T2 steps of an opcode fetch: a plain one, and the one that starts',
        '// an NMI response; the halted fetch lies between them.',
        f'constexpr uint16_t Z80_STEP_FETCH_T1 = {g.named["S_FETCH_T1"]};',
        f'constexpr uint16_t Z80_STEP_NMI_T1 = {g.named["S_NMI_T1"]};',
        '// The last T-state of RETN, RETI and the ED mirrors of them.',
        f'constexpr uint16_t Z80_STEP_RETN_END = {retn_end};',
    ]) + '\n'


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    g, tables, im1, im2, retn_end = build()
    files = {'z80_decode.inc': decode_inc(g, tables, im1, im2, retn_end), 'z80_steps.h': steps_h(g, retn_end)}
    for name, text in files.items():
        with open(os.path.join(folder, name), 'w') as f:
            f.write(text)


if __name__ == '__main__':
    main()
