; Stand-in hard disk boot sector for the boot tests: prints a line and halts.
; Build: nasm -f bin hd-mbr.asm -o hd-mbr.bin

        bits 16
        org 0x7C00

        cli
        xor ax, ax
        mov ds, ax
        mov ss, ax
        mov sp, 0x7C00
        sti
        cld
        mov si, message
next:
        lodsb
        test al, al
        jz halt
        mov ah, 0x0E
        xor bx, bx
        int 0x10
        jmp next
halt:
        cli
        hlt
        jmp halt

message:
        db "HARD DISK BOOTED", 0x0D, 0x0A, 0

        times 510 - ($ - $$) db 0
        dw 0xAA55
