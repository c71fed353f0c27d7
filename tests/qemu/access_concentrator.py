"""A PPPoE access concentrator for the machine tests: a second QEMU guest that runs Debian's kernel, pppoe-server
with pppd, and DNS and HTTP servers behind the link. Its root file system is made at test time from the packages
installed here; the host's own kernel has no PPP.

The two guests share a QEMU socket inside the test's namespace. The concentrator listens, so it starts first.
"""
import os
import re
import stat
import subprocess
from pathlib import Path

KERNEL = max(Path('/boot').glob('vmlinuz-*'), default=None)
MODULES = ['virtio_pci', 'virtio_net', 'ppp_async']
PROGRAMS = ['/bin/busybox', '/usr/sbin/pppd', '/usr/sbin/pppoe-server', '/usr/sbin/pppoe', '/usr/sbin/dnsmasq']
LINK_PORT = 6464
LOCAL = '10.0.0.1'
REMOTE = '10.0.0.2'
READY = 'access concentrator ready'

INIT = f'''#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /var/run /var/log /tmp
mount -t devpts devpts /dev/pts
while read module; do insmod "$module" || echo "cannot load $module"; done < /modules.order
ip link set lo up
# Nothing but PPPoE on the link.
echo 1 > /proc/sys/net/ipv6/conf/all/disable_ipv6
ip link set eth0 up
# The servers listen on the link's own address before the link is there.
ip address add {LOCAL}/32 dev lo
dnsmasq --conf-file=/dev/null --no-resolv --no-hosts --no-dhcp-interface=eth0 --user=root --group=root --pid-file= \\
    --listen-address={LOCAL} --bind-interfaces --log-queries --log-facility=/dev/console --address=/$HOST/{LOCAL}
httpd -p {LOCAL}:80 -h /srv -vv
pppoe-server -I eth0 -S BIOS -L {LOCAL} -R {REMOTE} -N 2 -O /etc/ppp/server-options
echo {READY}
exec sleep 100000
'''


def cpio(entries):
    """The new ASCII format, uncompressed: (name, mode, data) for files and folders, a link's data is its target."""
    out = bytearray()
    for number, (name, mode, data) in enumerate([*entries, ('TRAILER!!!', 0, b'')], 1):
        encoded = name.encode() + b'\0'
        fields = [number, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(encoded), 0]
        out += b'070701' + b''.join(b'%08X' % field for field in fields) + encoded
        out += b'\0' * (-len(out) % 4) + data
        out += b'\0' * (-len(out) % 4)
    return bytes(out)


def libraries(program):
    """The shared objects that the program loads, the loader among them."""
    listing = subprocess.run(['ldd', program], capture_output=True, text=True).stdout
    return re.findall(r'(/\S+\.so[.\d]*) \(0x', listing)


def module_files(version):
    """In the order of loading; modprobe shows the dependencies of one module at a time."""
    listing = ''.join(subprocess.run(['modprobe', '-S', version, '--show-depends', module], capture_output=True,
                                     text=True, check=True).stdout for module in MODULES)
    return list(dict.fromkeys(re.findall(r'^insmod (\S+)', listing, re.MULTILINE)))


def root_file_system(host, authentication, secrets, served):
    """`authentication` is 'pap' or 'chap'; `secrets` (login, password); `served` maps paths to their bytes."""
    version = KERNEL.name.removeprefix('vmlinuz-')
    files = {}

    def add(path, data, mode=stat.S_IFREG | 0o644):
        parts = Path(path).parts
        for depth in range(1, len(parts)):
            files.setdefault('/'.join(parts[:depth]), (stat.S_IFDIR | 0o755, b''))
        files[path] = (mode, data)

    for program in PROGRAMS:
        for path in [program, *libraries(program)]:
            add(str(Path(os.path.realpath(path)).relative_to('/')), Path(path).read_bytes(), stat.S_IFREG | 0o755)
            if os.path.realpath(path) != path:
                add(path.lstrip('/'), os.path.realpath(path).encode(), stat.S_IFLNK | 0o777)
    modules = module_files(version)
    for module in modules:
        add(module.lstrip('/'), Path(module).read_bytes())
    add('modules.order', ''.join(f'{module}\n' for module in modules).encode())
    add('init', INIT.replace('$HOST', host).encode(), stat.S_IFREG | 0o755)
    login, password = secrets
    add('etc/ppp/options', b'')
    add(f'etc/ppp/{authentication}-secrets', f'"{login}" * "{password}" *\n'.encode(), stat.S_IFREG | 0o600)
    add('etc/ppp/server-options', '\n'.join([
        f'require-{authentication}', f'ms-dns {LOCAL}', 'mtu 1492', 'mru 1492', 'debug', 'logfile /dev/console',
        'lcp-echo-interval 0', '']).encode())
    add('etc/passwd', b'root:x:0:0:root:/:/bin/sh\n')
    add('etc/group', b'root:x:0:\n')
    for path, data in served.items():
        add(f'srv/{path.lstrip("/")}', data)
    for folder in ('dev', 'proc', 'sys', 'bin', 'sbin', 'var', 'tmp'):
        files.setdefault(folder, (stat.S_IFDIR | 0o755, b''))
    return cpio([(name, mode, data) for name, (mode, data) in sorted(files.items())])


def command(folder, initrd):
    """The concentrator's QEMU; its console goes to concentrator.log."""
    return ['qemu-system-x86_64', '-nodefaults', '-machine', 'q35', '-cpu', 'max', '-m', '256', '-no-reboot',
            '-display', 'none', '-kernel', str(KERNEL), '-initrd', str(initrd),
            '-append', 'console=ttyS0 panic=-1 quiet', '-serial', f'file:{folder}/concentrator.log',
            '-netdev', f'socket,id=link,listen=127.0.0.1:{LINK_PORT}', '-device', 'virtio-net-pci,netdev=link,mac=52:54:00:00:64:01']


def machine_options(dump):
    """The machine's side of the link, with every frame it sees written to the pcap file `dump`."""
    return ['-netdev', f'socket,id=net,connect=127.0.0.1:{LINK_PORT}',
            '-object', f'filter-dump,id=dump,netdev=net,file={dump}',
            '-device', 'virtio-net-pci,netdev=net,romfile=,mac=52:54:00:00:64:02']
