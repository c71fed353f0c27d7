// setjmp and longjmp, with which libpng and FreeType leave a failed decode. The C headers turn setjmp into _setjmp.
// The buffer of 256 bytes holds the registers that the calling convention preserves.
asm(R"(
    .text
    .globl _setjmp
_setjmp:
    mov (%rsp), %rax
    lea 8(%rsp), %rdx
    .set slot, 0
    .irp register, rax, rdx, rbx, rbp, rsi, rdi, r12, r13, r14, r15
    mov %\register, slot(%rcx)
    .set slot, slot + 8
    .endr
    .irp number, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    movups %xmm\number, slot(%rcx)
    .set slot, slot + 16
    .endr
    xor %eax, %eax
    ret

    .globl longjmp
longjmp:
    cmp $1, %edx
    mov %edx, %eax
    adc $0, %eax
    .set slot, 0
    .irp register, rdx, rsp, rbx, rbp, rsi, rdi, r12, r13, r14, r15
    mov slot(%rcx), %\register
    .set slot, slot + 8
    .endr
    .irp number, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
    movups slot(%rcx), %xmm\number
    .set slot, slot + 16
    .endr
    jmp *%rdx
)");
