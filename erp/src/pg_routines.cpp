// The ERP's stored routines on PostgreSQL, behaving as their embedded
// counterparts (stored_objects.cpp and the files it names).

#include "pg_parts.h"

namespace korva::erp::detail {

// The key reads pid@microseconds since 1970: backend 4711 started at 1700000000.25 gives
// 4711@1700000000250000. korva_own_key and korva_session_alive split it at the '@', so that layout
// must stay. The function runs with the caller's rights; where the statistics hide the start time,
// the concatenation makes the whole key NULL, and korva_own_key refuses it. This script has to run
// before the other two, whose views and column default name the function.
const char* pgSessionKeyFunction() {
    // Computed by the server alone, from the backend's own row of the
    // activity statistics (not the pg_stat_activity view, which joins every
    // session with the roles and databases): nothing a client sets takes
    // part. The start time as a number, so that no date style or time zone
    // of the session changes the text.
    return R"SQL(
-- One key per server session: the backend and the moment it started.
CREATE OR REPLACE FUNCTION public.korva_session_key() RETURNS text LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp AS $$
  SELECT pg_backend_pid()::text || '@' || CAST(extract(epoch FROM backend_start) * 1000000 AS bigint)::text
    FROM pg_stat_get_activity(pg_backend_pid())
$$;
)SQL";
}

// Apart from the extension, these are plain CREATE statements, so a second run over the same
// database fails on objects that exist. The schemas "KORVA" and "KORVA_FIS" must be there first.
// PostgreSQL normally checks the body of an SQL-language function when it is created, so
// "KORVA_SERVER_SETTINGS" has to precede "KORVA_SYSDATE", and "INCONSISTENCIA_PENDENTE" has to
// exist before the ZERA routine; plpgsql bodies look up their tables only when run. The pgcrypto
// extension goes into public because pgGuardedObjects calls public.crypt, hmac, digest and
// gen_random_bytes by that schema.
const char* pgSystemObjects() {
    // CLOCK_OFFSET_DAYS may be fractional: 0.5 moves the clock by 43200 seconds. The company is 1
    // until set, NULL once cleared, otherwise truncated, 2.9 to 2; korva.empresa_cleared tells the
    // two empty cases apart. In MENSAGEM_ERRO, element 1 of v_texts precedes the first code, hence
    // v_texts[i + 1]. For ORA-01400 with ("KORVA"."T"."C"), the lookup tries KORVA.T.C, then
    // KORVA.T, then the row without "OBJETO", and %1 becomes C. For (KORVA.PK_T) it tries
    // KORVA.PK_T, then PK_T. Codes 20000 to 20999 return their own text, unless it is empty.
    return R"SQL(
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;

CREATE VIEW public."DUAL" AS SELECT CAST('X' AS text) AS "DUMMY";

CREATE TABLE public."KORVA_CATALOGUE" (
  "NAME" text PRIMARY KEY,
  "KIND" text NOT NULL CHECK ("KIND" IN ('SCHEMA','FUNCTION','PROCEDURE','SEQUENCE')),
  "RETURN_TYPE" text
);
CREATE TABLE public."KORVA_SERVER_SETTINGS" (
  "NAME" text PRIMARY KEY,
  "VALUE" text
);
REVOKE ALL ON public."KORVA_SERVER_SETTINGS" FROM PUBLIC;

-- KORVA.KORVA_SESSION: the rows of the current session only.
CREATE TABLE "KORVA"."KORVA_SESSION_ROWS" (
  "SESSION_KEY" text NOT NULL DEFAULT public.korva_session_key(),
  "ROW_NUMBER" bigserial PRIMARY KEY,
  "NAME" text,
  "C_VALUE" text,
  "N_VALUE" numeric
);
CREATE INDEX "IX_KORVA_SESSION_ROWS" ON "KORVA"."KORVA_SESSION_ROWS" ("SESSION_KEY", "NAME");
CREATE VIEW "KORVA"."KORVA_SESSION" AS
  SELECT "NAME", "C_VALUE", "N_VALUE" FROM "KORVA"."KORVA_SESSION_ROWS"
   WHERE "SESSION_KEY" = public.korva_session_key();

CREATE FUNCTION public."KORVA_SYSDATE"() RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT date_trunc('second', LOCALTIMESTAMP + make_interval(secs => 86400 * COALESCE(
    (SELECT CAST("VALUE" AS double precision) FROM public."KORVA_SERVER_SETTINGS" WHERE "NAME" = 'CLOCK_OFFSET_DAYS'), 0)))
$$;

-- Oracle's date arithmetic: a date plus or minus a number of days.
CREATE FUNCTION public.korva_date_plus_days(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d + n * INTERVAL '1 day'
$$;
CREATE FUNCTION public.korva_days_plus_date(n numeric, d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d + n * INTERVAL '1 day'
$$;
CREATE FUNCTION public.korva_date_minus_days(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d - n * INTERVAL '1 day'
$$;
CREATE OPERATOR public.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = public.korva_date_plus_days);
CREATE OPERATOR public.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = public.korva_days_plus_date);
CREATE OPERATOR public.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = public.korva_date_minus_days);

CREATE FUNCTION "KORVA"."PKG_KORVA__GET_EMPRESA"() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN current_setting('korva.empresa', true) IS NULL OR current_setting('korva.empresa', true) = '' THEN
              CASE WHEN current_setting('korva.empresa_cleared', true) = '1' THEN NULL ELSE 1 END
         ELSE CAST(current_setting('korva.empresa', true) AS numeric) END
$$;

-- A text that is no number fails on the way in (ORA-01722).
CREATE FUNCTION "KORVA"."PKG_KORVA__SET_EMPRESA"(p_empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_empresa IS NULL THEN
    PERFORM set_config('korva.empresa', '', false), set_config('korva.empresa_cleared', '1', false);
  ELSE
    PERFORM set_config('korva.empresa', CAST(trunc(p_empresa) AS text), false),
            set_config('korva.empresa_cleared', '0', false);
  END IF;
END $$;

CREATE FUNCTION "KORVA"."SET_NLS_PARAMETERS"() RETURNS void LANGUAGE sql AS $$
  SELECT set_config('korva.nls_parameters', '1', false)
$$;


-- The readable text for the first Oracle error of a message that has one.
CREATE FUNCTION "KORVA"."PKG_ERRO__MENSAGEM_ERRO"(p_message text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_codes text[];
  v_texts text[];
  v_code int;
  v_detail text;
  v_line text;
  v_full text;
  v_items text[];
  v_parts text[];
  v_objects text[];
  v_subject text;
  v_text text;
  v_object text;
  i int := 0;
  m text[];
BEGIN
  IF p_message IS NULL THEN RETURN NULL; END IF;
  FOR m IN SELECT regexp_matches(p_message, 'ORA-([0-9]{5}):', 'g') LOOP
    v_codes := v_codes || m[1];
  END LOOP;
  IF v_codes IS NULL THEN RETURN NULL; END IF;
  v_texts := regexp_split_to_array(p_message, 'ORA-[0-9]{5}:');
  FOR i IN 1 .. array_length(v_codes, 1) LOOP
    v_code := CAST(v_codes[i] AS int);
    v_detail := btrim(v_texts[i + 1], E' \t\r\n');
    IF v_code BETWEEN 20000 AND 20999 THEN
      IF v_detail <> '' THEN RETURN v_detail; END IF;
      CONTINUE;
    END IF;
    v_line := split_part(v_detail, E'\n', 1);
    v_full := substring(v_line from '\(([^)]*)\)');
    IF v_full IS NULL THEN v_full := substring(v_line from '"([^"]*)"'); END IF;
    v_objects := ARRAY[]::text[];
    v_subject := '';
    IF v_full IS NOT NULL THEN
      v_full := upper(regexp_replace(v_full, '["[:space:]]', '', 'g'));
    END IF;
    IF v_full IS NOT NULL AND v_full <> '' THEN
      v_objects := ARRAY[v_full];
      v_items := string_to_array(v_full, ',');
      v_parts := string_to_array(v_items[1], '.');
      IF array_length(v_parts, 1) = 3 THEN v_objects := v_objects || (v_parts[1] || '.' || v_parts[2]); END IF;
      IF array_length(v_items, 1) = 1 AND array_length(v_parts, 1) = 2 THEN v_objects := v_objects || v_parts[2]; END IF;
      v_subject := v_parts[array_length(v_parts, 1)];
    END IF;
    v_text := NULL;
    FOREACH v_object IN ARRAY v_objects LOOP
      SELECT "MENSAGEM" INTO v_text FROM "KORVA"."ERRO_MENSAGEM" WHERE "CODIGO_ERRO" = v_code AND "OBJETO" = v_object;
      EXIT WHEN v_text IS NOT NULL;
    END LOOP;
    IF v_text IS NULL THEN
      SELECT "MENSAGEM" INTO v_text FROM "KORVA"."ERRO_MENSAGEM" WHERE "CODIGO_ERRO" = v_code AND "OBJETO" IS NULL;
    END IF;
    IF v_text IS NOT NULL THEN RETURN replace(v_text, '%1', v_subject); END IF;
  END LOOP;
  RETURN NULL;
END $$;

CREATE FUNCTION "KORVA_FIS"."PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA"() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM "KORVA_FIS"."INCONSISTENCIA_CONTABILIZACAO";
  INSERT INTO "KORVA_FIS"."INCONSISTENCIA_CONTABILIZACAO"
         ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
  SELECT "CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"
    FROM "KORVA_FIS"."INCONSISTENCIA_PENDENTE" ORDER BY ctid;
END $$;

CREATE FUNCTION "KORVA_FIS"."PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA"() RETURNS void LANGUAGE sql AS $$
  DELETE FROM "KORVA_FIS"."INCONSISTENCIA_PENDENTE"
$$;

)SQL";
}

// This script can be repeated: tables are created if absent, routines and views replaced, policy
// and triggers dropped first. It builds on pgSystemObjects and needs the "SYS" schema and
// "MIX_CORTE_HISTORICO" to exist. The role routines come in pairs: a "SYS" wrapper with the
// caller's rights computes the session key and passes it to a SECURITY DEFINER routine, which can
// reach the revoked tables. Merging a pair would compute the key as the owner, lose the start time
// and end in ORA-01031. Each inner routine stands before its wrapper, whose SQL body is checked at
// creation.
const char* pgGuardedObjects() {
    // A new challenge overwrites the session's earlier nonce, so only the latest can be answered.
    // pgcrypto's hmac takes data before key, the reverse of hmacSha256 in pg_role_key.cpp. The
    // answer is unmasked by korva_xor, and NULL, from a missing nonce or an ill-formed proof, is
    // refused like a wrong key. In korva_right, 1 means refused, which COALESCE also gives when no
    // rights row matches. In korva_history_row, currval raises an error until the session has
    // drawn a number, hence the handler; after drawing 57, a row keyed 57 keeps it, while 99 is
    // replaced from the sequence.
    return R"SQL(
-- What a workstation's own session may know of itself and no more: the
-- module role enabled by its password, the challenge of that check. Only the
-- owner's routines below write them.
CREATE TABLE IF NOT EXISTS public."KORVA_SESSION_ROLES" ("SESSION_KEY" text PRIMARY KEY, "ROLE" text NOT NULL);
CREATE TABLE IF NOT EXISTS public."KORVA_ROLE_CHALLENGES" ("SESSION_KEY" text PRIMARY KEY, "NONCE" bytea NOT NULL);
REVOKE ALL ON public."KORVA_SESSION_ROLES", public."KORVA_ROLE_CHALLENGES" FROM PUBLIC;
REVOKE ALL ON "KORVA"."KORVA_SESSION_ROWS" FROM PUBLIC;

-- A session's own rows. The key is computed as the session's own user (in
-- the view, not in a routine of the owner's, whose statistics would hide the
-- backend's start time); the rows are read with the owner's rights.
CREATE OR REPLACE VIEW public."KORVA_SESSION_MINE" AS
  SELECT "ROW_NUMBER", "NAME", "C_VALUE", "N_VALUE" FROM "KORVA"."KORVA_SESSION_ROWS"
   WHERE "SESSION_KEY" = public.korva_session_key();
CREATE OR REPLACE VIEW public."KORVA_SESSION_ROLE_MINE" AS
  SELECT "ROLE" FROM public."KORVA_SESSION_ROLES" WHERE "SESSION_KEY" = public.korva_session_key();
REVOKE ALL ON public."KORVA_SESSION_MINE", public."KORVA_SESSION_ROLE_MINE" FROM PUBLIC;

-- The settings are read by every session (the clock offset), except the
-- role password's verifier.
ALTER TABLE public."KORVA_SERVER_SETTINGS" ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS "KORVA_SERVER_SETTINGS_READ" ON public."KORVA_SERVER_SETTINGS";
CREATE POLICY "KORVA_SERVER_SETTINGS_READ" ON public."KORVA_SERVER_SETTINGS" FOR SELECT
  USING ("NAME" <> 'KORVA_USER_PASSWORD_HASH');

-- The owner's routines take the key from the caller's side and accept only
-- one of the calling backend: no session acts under another live session's
-- key.
CREATE OR REPLACE FUNCTION public.korva_own_key(p_key text) RETURNS text LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF p_key IS NULL OR split_part(p_key, '@', 1) <> pg_backend_pid()::text THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01031: insufficient privileges';
  END IF;
  RETURN p_key;
END $$;

-- Whether the session of a key still runs: the pid of every live backend is
-- public; a reused pid is told apart by the start time in the key.
CREATE OR REPLACE FUNCTION public.korva_session_alive(p_key text, p_own_key text) RETURNS boolean LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp AS $$
  SELECT CASE WHEN split_part(p_key, '@', 1) = pg_backend_pid()::text THEN p_key = p_own_key
              ELSE EXISTS (SELECT 1 FROM pg_stat_get_backend_idset() i
                            WHERE pg_stat_get_backend_pid(i)::text = split_part(p_key, '@', 1)) END
$$;

-- Rows of sessions that ended go with the next session's rows; one session
-- sweeps at a time, the others go on.
CREATE OR REPLACE FUNCTION public.korva_forget_ended_sessions(p_key text) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  k text := public.korva_own_key(p_key);
BEGIN
  IF NOT pg_try_advisory_xact_lock(hashtext('korva_forget_ended_sessions')) THEN RETURN; END IF;
  DELETE FROM "KORVA"."KORVA_SESSION_ROWS" r WHERE NOT public.korva_session_alive(r."SESSION_KEY", k);
  DELETE FROM public."KORVA_SESSION_ROLES" r WHERE NOT public.korva_session_alive(r."SESSION_KEY", k);
  DELETE FROM public."KORVA_ROLE_CHALLENGES" r WHERE NOT public.korva_session_alive(r."SESSION_KEY", k);
END $$;
CREATE OR REPLACE FUNCTION public.korva_session_rows_added() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM public.korva_forget_ended_sessions(public.korva_session_key());
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS "TG_KORVA_SESSION_ROWS_ADDED" ON "KORVA"."KORVA_SESSION_ROWS";
CREATE TRIGGER "TG_KORVA_SESSION_ROWS_ADDED" AFTER INSERT ON "KORVA"."KORVA_SESSION_ROWS"
  FOR EACH STATEMENT EXECUTE FUNCTION public.korva_session_rows_added();

CREATE OR REPLACE FUNCTION "KORVA"."SESSION_INFO"(p_item text) RETURNS text LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF p_item = 'EMPRESA' THEN RETURN CAST("KORVA"."PKG_KORVA__GET_EMPRESA"() AS text); END IF;
  IF p_item = 'NLS_PARAMETERS' THEN RETURN COALESCE(NULLIF(current_setting('korva.nls_parameters', true), ''), '0'); END IF;
  IF p_item = 'ROLE' THEN RETURN (SELECT "ROLE" FROM public."KORVA_SESSION_ROLE_MINE"); END IF;
  RAISE EXCEPTION USING MESSAGE = 'ORA-20001: KORVA__SESSION_INFO conhece EMPRESA, NLS_PARAMETERS e ROLE';
END $$;

-- A user or screen without a row is refused everything. The user and screen
-- are this session's rows, the latest of each.
CREATE OR REPLACE FUNCTION public.korva_right(p_flag text) RETURNS bigint LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_user text;
  v_screen text;
  v bigint;
BEGIN
  SELECT trim("C_VALUE") INTO v_user FROM public."KORVA_SESSION_MINE"
   WHERE "NAME" = 'USUARIO' ORDER BY "ROW_NUMBER" DESC LIMIT 1;
  SELECT trim("C_VALUE") INTO v_screen FROM public."KORVA_SESSION_MINE"
   WHERE "NAME" = 'TELA' ORDER BY "ROW_NUMBER" DESC LIMIT 1;
  SELECT CASE p_flag WHEN 'NO_INSERT' THEN d."NO_INSERT" WHEN 'NO_UPDATE' THEN d."NO_UPDATE" ELSE d."NO_DELETE" END
    INTO v FROM "KORVA"."USUARIO_DIREITO" d
   WHERE upper(d."USUARIO") = upper(v_user) AND upper(d."TELA") = upper(v_screen);
  RETURN COALESCE(v, 1);
END $$;
CREATE OR REPLACE FUNCTION "KORVA"."PKG_KORVA__GET_NO_INSERT"() RETURNS bigint LANGUAGE sql STABLE AS $$ SELECT public.korva_right('NO_INSERT') $$;
CREATE OR REPLACE FUNCTION "KORVA"."PKG_KORVA__GET_NO_UPDATE"() RETURNS bigint LANGUAGE sql STABLE AS $$ SELECT public.korva_right('NO_UPDATE') $$;
CREATE OR REPLACE FUNCTION "KORVA"."PKG_KORVA__GET_NO_DELETE"() RETURNS bigint LANGUAGE sql STABLE AS $$ SELECT public.korva_right('NO_DELETE') $$;

-- The module role of this plant may be enabled by the session's login: a
-- member of the plant's role, or the plant's owner.
CREATE OR REPLACE FUNCTION public.korva_require_module_role(p_role_word text) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_role text := (SELECT "VALUE" FROM public."KORVA_SERVER_SETTINGS" WHERE "NAME" = 'MODULE_ROLE');
BEGIN
  IF upper(COALESCE(p_role_word, '')) <> 'KORVA_USER' OR v_role IS NULL
     OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role)
     OR NOT (pg_has_role(session_user, v_role, 'MEMBER')
             OR pg_has_role(session_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'MEMBER')) THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01924: role not granted or does not exist';
  END IF;
END $$;

-- The verifier: 'scram-bcrypt:<bcrypt setting>:<stored key hex>', where the
-- client key is HMAC-SHA-256 keyed by bcrypt(password) over 'Client Key' and
-- the stored key its SHA-256. The server never needs the password itself.
CREATE OR REPLACE FUNCTION public.korva_role_verifier() RETURNS text[] LANGUAGE sql STABLE
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT string_to_array("VALUE", ':') FROM public."KORVA_SERVER_SETTINGS" WHERE "NAME" = 'KORVA_USER_PASSWORD_HASH'
$$;
REVOKE ALL ON FUNCTION public.korva_role_verifier() FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.korva_xor(a bytea, b bytea) RETURNS bytea LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  r bytea := a;
BEGIN
  IF length(a) <> length(b) THEN RETURN NULL; END IF;
  FOR i IN 0 .. length(a) - 1 LOOP
    r := set_byte(r, i, get_byte(a, i) # get_byte(b, i));
  END LOOP;
  RETURN r;
END $$;

CREATE OR REPLACE FUNCTION public.korva_record_module_role(p_key text) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM public.korva_forget_ended_sessions(p_key);
  INSERT INTO public."KORVA_SESSION_ROLES" ("SESSION_KEY", "ROLE") VALUES (public.korva_own_key(p_key), 'KORVA_USER')
    ON CONFLICT ("SESSION_KEY") DO NOTHING;
END $$;
REVOKE ALL ON FUNCTION public.korva_record_module_role(text) FROM PUBLIC;

-- SYS.DBMS_SESSION.SET_ROLE('KORVA_USER IDENTIFIED BY <password>'), as the
-- ERP's console writes it: the clear text is a statement parameter here,
-- which the module itself never sends (it answers the challenge below). No
-- message repeats any part of the clause.
CREATE OR REPLACE FUNCTION public.korva_set_role_clause(p_key text, p_clause text) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  w text[];
  v_password text;
  v text[] := public.korva_role_verifier();
  v_key bytea;
BEGIN
  w := regexp_match(COALESCE(p_clause, ''), '^\s*(\S+)(?:\s+(\S+))?(?:\s+(\S+))?(?:\s+(.*\S))?\s*$');
  PERFORM public.korva_require_module_role(w[1]);
  IF upper(COALESCE(w[2], '')) <> 'IDENTIFIED' OR upper(COALESCE(w[3], '')) <> 'BY' THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01979: missing or invalid password for role ''KORVA_USER''';
  END IF;
  v_password := COALESCE(w[4], '');
  IF length(v_password) >= 2 AND left(v_password, 1) = '"' AND right(v_password, 1) = '"' THEN
    v_password := substr(v_password, 2, length(v_password) - 2);
  END IF;
  IF v_password <> '' AND v[1] = 'scram-bcrypt' THEN
    v_key := public.hmac(convert_to('Client Key', 'UTF8'), convert_to(public.crypt(v_password, v[2]), 'UTF8'), 'sha256');
  END IF;
  IF v_key IS NULL OR public.digest(v_key, 'sha256') <> decode(v[3], 'hex') THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01979: missing or invalid password for role ''KORVA_USER''';
  END IF;
  PERFORM public.korva_record_module_role(p_key);
END $$;
CREATE OR REPLACE FUNCTION "SYS"."DBMS_SESSION__SET_ROLE"(p_clause text) RETURNS void LANGUAGE sql
SET search_path = pg_catalog, pg_temp AS $$
  SELECT public.korva_set_role_clause(public.korva_session_key(), p_clause)
$$;

-- The module's way: the server hands out the bcrypt setting and a fresh
-- nonce; the client answers with its client key masked by HMAC(stored key,
-- nonce). What a statement log keeps is good for one try of that session.
CREATE OR REPLACE FUNCTION public.korva_role_challenge(p_key text, p_role text) RETURNS text LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v text[] := public.korva_role_verifier();
  v_nonce bytea := public.gen_random_bytes(32);
BEGIN
  PERFORM public.korva_require_module_role(p_role);
  IF v IS NULL OR v[1] <> 'scram-bcrypt' THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01979: missing or invalid password for role ''KORVA_USER''';
  END IF;
  INSERT INTO public."KORVA_ROLE_CHALLENGES" ("SESSION_KEY", "NONCE") VALUES (public.korva_own_key(p_key), v_nonce)
    ON CONFLICT ("SESSION_KEY") DO UPDATE SET "NONCE" = EXCLUDED."NONCE";
  RETURN v[2] || ':' || encode(v_nonce, 'hex');
END $$;
CREATE OR REPLACE FUNCTION "SYS"."KORVA_ROLE_CHALLENGE"(p_role text) RETURNS text LANGUAGE sql
SET search_path = pg_catalog, pg_temp AS $$
  SELECT public.korva_role_challenge(public.korva_session_key(), p_role)
$$;

CREATE OR REPLACE FUNCTION public.korva_role_answer(p_key text, p_role text, p_proof text) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v text[] := public.korva_role_verifier();
  v_nonce bytea;
  v_stored bytea;
  v_key bytea;
BEGIN
  PERFORM public.korva_require_module_role(p_role);
  DELETE FROM public."KORVA_ROLE_CHALLENGES" WHERE "SESSION_KEY" = public.korva_own_key(p_key)
    RETURNING "NONCE" INTO v_nonce;
  IF v_nonce IS NOT NULL AND v[1] = 'scram-bcrypt' AND COALESCE(p_proof, '') ~ '^[0-9a-f]{64}$' THEN
    v_stored := decode(v[3], 'hex');
    v_key := public.korva_xor(decode(p_proof, 'hex'), public.hmac(v_nonce, v_stored, 'sha256'));
  END IF;
  IF v_key IS NULL OR public.digest(v_key, 'sha256') <> v_stored THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01979: missing or invalid password for role ''KORVA_USER''';
  END IF;
  PERFORM public.korva_record_module_role(p_key);
END $$;
CREATE OR REPLACE FUNCTION "SYS"."KORVA_ROLE_ANSWER"(p_role text, p_proof text) RETURNS void LANGUAGE sql
SET search_path = pg_catalog, pg_temp AS $$
  SELECT public.korva_role_answer(public.korva_session_key(), p_role, p_proof)
$$;

-- A history row's key, time and user are the server's: a client can neither
-- date nor sign a change for someone else, nor take a key ahead of the
-- sequence. The key the session itself last drew from the sequence (the
-- module's statement draws it) is kept; any other is replaced by a new one.
CREATE OR REPLACE FUNCTION public.korva_history_row() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_drawn bigint;
BEGIN
  BEGIN
    v_drawn := currval('"KORVA_PCP"."SQ_MIX_CORTE_HISTORICO"');
  EXCEPTION WHEN object_not_in_prerequisite_state THEN
    v_drawn := NULL;
  END;
  IF NEW."ID_MIX_CORTE_HISTORICO" IS DISTINCT FROM v_drawn THEN
    NEW."ID_MIX_CORTE_HISTORICO" := nextval('"KORVA_PCP"."SQ_MIX_CORTE_HISTORICO"');
  END IF;
  NEW."DATA_HORA" := public."KORVA_SYSDATE"();
  NEW."USUARIO" := COALESCE(
    (SELECT NULLIF(trim("C_VALUE"), '') FROM public."KORVA_SESSION_MINE"
      WHERE "NAME" = 'USUARIO' ORDER BY "ROW_NUMBER" DESC LIMIT 1),
    session_user);
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS "TG_MIX_CORTE_HISTORICO_SERVIDOR" ON "KORVA_PCP"."MIX_CORTE_HISTORICO";
CREATE TRIGGER "TG_MIX_CORTE_HISTORICO_SERVIDOR" BEFORE INSERT ON "KORVA_PCP"."MIX_CORTE_HISTORICO"
  FOR EACH ROW EXECUTE FUNCTION public.korva_history_row();
)SQL";
}

}  // namespace korva::erp::detail
