#!/usr/bin/python3
# An SMTP server on loopback for the tests. Every accepted message is kept in
# the folder as mensagem-N.json (envelope, decoded headers, body lines,
# attachment names and whether it came over TLS) with its attachments as
# mensagem-N.<name>; every login attempt is appended to logins.txt, and every
# byte the clients sent (as the server read it, after TLS) to recebido.txt.
# With --starttls it offers STARTTLS with a self-signed certificate made in
# the folder. Prints PRONTO once listening and runs until its standard input
# closes.
import argparse
import json
import os
import ssl
import subprocess
import sys
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument('--porta', type=int, required=True)
p.add_argument('--pasta', required=True)
p.add_argument('--usuario')
p.add_argument('--senha')
p.add_argument('--recusar', action='append', default=[])
p.add_argument('--starttls', action='store_true')
a = p.parse_args()


class Guarda:
    def __init__(self):
        self.n = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in a.recusar:
            return '550 destinatario recusado'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        base = os.path.join(a.pasta, 'mensagem-%d' % self.n)
        msg = BytesParser(policy=policy.default).parsebytes(envelope.original_content)
        corpo = msg.get_body(preferencelist=('plain',))
        anexos = []
        for parte in msg.iter_attachments():
            nome = parte.get_filename()
            anexos.append(nome)
            with open(base + '.' + nome, 'wb') as f:
                f.write(parte.get_payload(decode=True))
        with open(base + '.json', 'w', encoding='utf-8') as f:
            json.dump({
                'de': envelope.mail_from,
                'para': envelope.rcpt_tos,
                'assunto': str(msg['Subject']),
                'remetente': str(msg['From']),
                'destinatarios': str(msg['To']),
                'data': str(msg['Date'] or ''),
                'id': str(msg['Message-ID'] or ''),
                'corpo': corpo.get_content().splitlines() if corpo else [],
                'anexos': anexos,
                'tls': session.ssl is not None,
            }, f, ensure_ascii=False)
        return '250 Message accepted'


def autenticar(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and a.usuario is not None
          and auth_data.login.decode() == a.usuario and auth_data.password.decode() == a.senha)
    with open(os.path.join(a.pasta, 'logins.txt'), 'a') as f:
        f.write('%s %s\n' % (mechanism, auth_data.login.decode() if isinstance(auth_data, LoginPassword) else '?'))
    return AuthResult(success=ok, handled=False)


class SmtpQueGuarda(SMTP):
    def data_received(self, data):
        with open(os.path.join(a.pasta, 'recebido.txt'), 'ab') as f:
            f.write(data)
        super().data_received(data)


class Controlador(Controller):
    def factory(self):
        return SmtpQueGuarda(self.handler, **self.SMTP_kwargs)


tls = None
if a.starttls:
    chave = os.path.join(a.pasta, 'chave.pem')
    certificado = os.path.join(a.pasta, 'certificado.pem')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', chave, '-out', certificado,
                    '-days', '1', '-subj', '/CN=127.0.0.1'], check=True, capture_output=True)
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(certificado, chave)

controller = Controlador(Guarda(), hostname='127.0.0.1', port=a.porta, authenticator=autenticar,
                         auth_required=a.usuario is not None, auth_require_tls=False, tls_context=tls)
controller.start()
print('PRONTO', flush=True)
sys.stdin.read()
controller.stop()
